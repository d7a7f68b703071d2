// The clipboard and the primary selection on QClipboard.
#include <QClipboard>
#include <QGuiApplication>

#include "platform/application.h"
#include "platform/clipboard.h"
#include "platform/qt/internal.h"

namespace taskora {
namespace {

// Moves Latin-1 text to and from Qt's clipboard, converting on each call and starting the platform
// if needed. If the platform cannot start, reading the clipboard gives an empty string and writing
// it does nothing, while the primary selection falls back to a string held in this process.
QClipboard* clipboard() { return StartPlatform() ? QGuiApplication::clipboard() : nullptr; }

// The selection of a system that has none.
std::string& ownSelection() {
    static std::string text;
    return text;
}

}  // namespace

std::string GetClipboardText() {
    QClipboard* c = clipboard();
    return c ? fromQt(c->text(QClipboard::Clipboard)) : std::string();
}

void SetClipboardText(const std::string& latin1Text) {
    if (QClipboard* c = clipboard()) c->setText(toQt(latin1Text), QClipboard::Clipboard);
}

std::string GetSelectionText() {
    QClipboard* c = clipboard();
    if (c && c->supportsSelection()) return fromQt(c->text(QClipboard::Selection));
    return ownSelection();
}

// Text kept in the fallback string can be read back only through GetSelectionText.
void SetSelectionText(const std::string& latin1Text) {
    QClipboard* c = clipboard();
    if (c && c->supportsSelection()) c->setText(toQt(latin1Text), QClipboard::Selection);
    else ownSelection() = latin1Text;
}

}  // namespace taskora
