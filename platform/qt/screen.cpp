#include "platform/qt/screen.h"

#include <QApplication>
#include <QScreen>

#include <cmath>

#include "platform/application.h"
#include "platform/gdi.h"
#include "platform/qt/internal.h"
#include "platform/system.h"

namespace taskora {
namespace {

QRect screenGeometry() {
    if (!StartPlatform()) return QRect(0, 0, 1024, 768);
    QScreen* s = QGuiApplication::primaryScreen();
    if (IsHeadless() || !s) return QRect(0, 0, 1024, 768);
    return s->geometry();
}

QSizeF screenMillimetres() {
    if (IsHeadless()) return QSizeF(1024 * 25.4 / 96, 768 * 25.4 / 96);
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->physicalSize() : QSizeF();
}

}  // namespace

int DisplayCaps(int index) {
    QRect g = screenGeometry();
    QSizeF mm = screenMillimetres();
    switch (index) {
    case DRIVERVERSION: return 0x300;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES: return g.width();
    case VERTRES: return g.height();
    case HORZSIZE: return static_cast<int>(std::lround(mm.width()));
    case VERTSIZE: return static_cast<int>(std::lround(mm.height()));
    case LOGPIXELSX:
    case LOGPIXELSY:
        if (IsHeadless()) return 96;
        return QGuiApplication::primaryScreen() ? static_cast<int>(std::lround(QGuiApplication::primaryScreen()->logicalDotsPerInch())) : 96;
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    // A true-colour display answers as a full 256-colour one: callers compare against 2
    // (monochrome) and size palettes by it, which a count in the millions would break.
    case NUMCOLORS: return 256;
    case SIZEPALETTE: return 0;
    case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_STRETCHBLT | RC_STRETCHDIB | RC_SCALING;
    default: return 0;
    }
}

QImage& ScreenImage() {
    static QImage image;
    QRect g = screenGeometry();
    if (image.size() != g.size()) {
        image = QImage(g.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
    }
    return image;
}

int GetSystemMetrics(int index) {
    QRect g = screenGeometry();
    switch (index) {
    case SM_CXSCREEN: return g.width();
    case SM_CYSCREEN: return g.height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 16;
    case SM_CYCAPTION: return 20;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 20;
    case SM_CXFULLSCREEN: {
        if (IsHeadless() || !QGuiApplication::primaryScreen()) return g.width();
        return QGuiApplication::primaryScreen()->availableGeometry().width();
    }
    case SM_CYFULLSCREEN: {
        // The client height of a maximised window: the screen less the caption.
        int h = (IsHeadless() || !QGuiApplication::primaryScreen()) ? g.height()
                                                                     : QGuiApplication::primaryScreen()->availableGeometry().height();
        return h - 20;
    }
    default: return 0;
    }
}

double PixelsPerMillimetre() {
    int mm = DisplayCaps(HORZSIZE);
    if (mm <= 0) return 2.5;
    return static_cast<double>(DisplayCaps(HORZRES)) / mm;
}

}  // namespace taskora
