/*
 * Answers questions about the display and keeps the picture that drawing on the desktop goes into.
 * Geometry comes from the primary screen, or from fixed offscreen sizes when headless, and the
 * metrics, capabilities and picture size follow from it. A caller draws into the image from
 * ScreenImage and then passes the touched rectangle to ScreenChanged, which shows that part in an
 * overlay window for three seconds. InvalidateDesktop hides the overlay and drops the picture, so
 * the next ScreenImage starts from a new grab of the desktop.
 */
#include "platform/qt/screen.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstring>

#include "platform/application.h"
#include "platform/dc.h"
#include "platform/gdi.h"
#include "platform/qt/internal.h"
#include "platform/qt/offscreen_screen.h"
#include "platform/system.h"

namespace taskora {
namespace {

QRect screenGeometry() {
    if (!StartPlatform()) return QRect(0, 0, kOffscreenWidth, kOffscreenHeight);
    QScreen* s = QGuiApplication::primaryScreen();
    if (IsHeadless() || !s) return QRect(0, 0, kOffscreenWidth, kOffscreenHeight);
    return s->geometry();
}

QSizeF screenMillimetres() {
    // An inch is 25.4 mm: at 96 dots per inch, for example, 960 pixels would come out as 254 mm.
    if (IsHeadless()) return QSizeF(kOffscreenWidth * 25.4 / kOffscreenDpi, kOffscreenHeight * 25.4 / kOffscreenDpi);
    QScreen* s = QGuiApplication::primaryScreen();
    // A default QSizeF is -1 by -1, so without a screen HORZSIZE answers -1; PixelsPerMillimetre
    // guards against that.
    return s ? s->physicalSize() : QSizeF();
}

}  // namespace

int DisplayCaps(int index) {
    // This has to come first, because it starts the platform and screenMillimetres relies on that
    // having happened.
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
        if (IsHeadless()) return kOffscreenDpi;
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

namespace {

// The picture is null until ScreenImage fills it. The overlay paints from here directly, so that a
// repaint never triggers a grab of the desktop.
QImage& screenPicture() {
    static QImage image;
    return image;
}

// Shows the drawn parts of the screen picture above every window, as drawing on the
// desktop did; it lets the mouse through and goes away a while after the last drawing.
class ScreenOverlay : public QWidget {
public:
    ScreenOverlay()
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
                               Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_expiry.setSingleShot(true);
        m_expiry.setInterval(3000);
        QObject::connect(&m_expiry, &QTimer::timeout, this, [this] { clear(); });
    }
    // Adds r to what has been drawn so far and restarts the timer, so the three seconds count from
    // the latest drawing and everything disappears together.
    void add(const QRect& r) {
        m_drawn += r;
        setGeometry(screenGeometry());
        // The window covers the whole screen; the mask cuts it down to the drawn parts, without
        // which the picture would hide the rest of the desktop.
        setMask(m_drawn);
        show();
        raise();
        update(r);
        m_expiry.start();
    }
    void clear() {
        m_drawn = QRegion();
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, 0, screenPicture());
    }

private:
    QRegion m_drawn;
    QTimer m_expiry;
};

ScreenOverlay* overlay() {
    // The QPointer turns null if the widget is destroyed, and the next call then makes a new one.
    static QPointer<ScreenOverlay> o;
    if (!o) o = new ScreenOverlay;
    return o;
}

}  // namespace

QImage& ScreenImage() {
    QImage& image = screenPicture();
    QRect g = screenGeometry();
    // A null picture also differs in size, so this covers first use, the call after
    // InvalidateDesktop and a change of resolution. In the last case earlier drawing is lost.
    if (image.size() != g.size()) {
        image = QImage(g.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        // Start from what the display shows, so that XOR and copies see the real desktop.
        if (!IsHeadless())
            if (QScreen* s = QGuiApplication::primaryScreen()) {
                QImage shot = s->grabWindow(0).toImage();
                if (!shot.isNull()) {
                    QPainter p(&image);
                    p.drawImage(0, 0, shot);
                }
            }
    }
    return image;
}

void ScreenChanged(const QRect& rect) {
    if (IsHeadless() || rect.isEmpty()) return;
    overlay()->add(rect);
}

void InvalidateDesktop() {
    // overlay() may create a widget, which Qt permits only while an application object exists.
    if (!IsHeadless() && QCoreApplication::instance()) overlay()->clear();
    screenPicture() = QImage();
}

Bitmap CaptureScreen(const Rect& wanted) {
    QRect screen = screenGeometry();
    // Only the part on the screen is captured: on a screen 1000 wide, a request for 200 pixels
    // from x = 900 yields a bitmap 100 wide.
    QRect r = QRect(wanted.left, wanted.top, wanted.width(), wanted.height()).intersected(QRect(QPoint(0, 0), screen.size()));
    if (r.isEmpty()) return {};
    QImage shot;
    if (!IsHeadless()) {
        if (QScreen* s = QGuiApplication::primaryScreen()) shot = s->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
    }
    // Headless, or when the grab gave nothing, the capture is put together from the program's own
    // visible windows on white.
    if (shot.isNull()) {
        shot = QImage(r.size(), QImage::Format_RGB32);
        shot.fill(Qt::white);
        QPainter p(&shot);
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible() || top->isMinimized() || top->windowType() == Qt::ToolTip) continue;
            QRect g = top->geometry();
            if (!g.intersects(r)) continue;
            // Positions are relative to the capture: a window at x = 150 in a capture starting at
            // 100 is drawn at 50.
            p.drawPixmap(g.topLeft() - r.topLeft(), top->grab());
        }
    }
    // In this format a pixel takes four bytes, which the row copy below counts on.
    QImage rgb = shot.convertToFormat(QImage::Format_RGB32);
    Bitmap out(rgb.width(), rgb.height());
    if (out.isEmpty()) return out;
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(out.bits() + static_cast<size_t>(y) * rgb.width(), rgb.constScanLine(y), static_cast<size_t>(rgb.width()) * 4);
    return out;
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
    // Without a usable physical width a fixed ratio is returned, which also avoids a division by
    // zero.
    if (mm <= 0) return 2.5;
    return static_cast<double>(DisplayCaps(HORZRES)) / mm;
}

}  // namespace taskora
