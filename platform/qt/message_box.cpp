// Message boxes on QMessageBox; the scripted and headless answers.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <vector>

#include "core/error_log.h"
#include "platform/application.h"
#include "platform/message_box.h"
#include "platform/qt/internal.h"
#include "platform/qt/scripts.h"
#include "platform/system.h"

namespace taskora {
namespace {

std::vector<int> buttonsOf(uint32_t style) {
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

const char* labelOf(int id) {
    switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "&Abort";
    case IDRETRY: return "&Retry";
    case IDIGNORE: return "&Ignore";
    case IDYES: return "&Yes";
    default: return "&No";
    }
}

QMessageBox::Icon iconOf(uint32_t style) {
    switch (style & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

int showOnScreen(WindowHandle owner, const std::string& text, const std::string& caption, uint32_t style) {
    WindowImpl* impl = ImplOf(owner);
    QWidget* parent = impl && impl->outer ? impl->outer->window() : nullptr;
    QMessageBox box(iconOf(style), toQt(caption), toQt(text), QMessageBox::NoButton, parent);
    std::vector<int> ids = buttonsOf(style);
    std::vector<QPushButton*> buttons;
    for (int id : ids) buttons.push_back(box.addButton(labelOf(id), id == IDCANCEL || id == IDNO ? QMessageBox::RejectRole : QMessageBox::AcceptRole));
    int def = DefaultButton(style);
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == def) box.setDefaultButton(buttons[i]);
    box.exec();
    for (size_t i = 0; i < ids.size(); ++i)
        if (box.clickedButton() == buttons[i]) return ids[i];
    // Closed from its title bar: the answer Escape gives.
    for (int id : ids)
        if (id == IDCANCEL) return IDCANCEL;
    return ids.size() == 1 ? ids[0] : IDNO;
}

}  // namespace

int DefaultButton(uint32_t style) {
    std::vector<int> ids = buttonsOf(style);
    size_t index = (style & MB_DEFMASK) >> 8;
    return ids[index < ids.size() ? index : 0];
}

int MessageBox(WindowHandle owner, const std::string& text, const std::string& caption, uint32_t style) {
    StartPlatform();
    ScriptState& s = Scripts();
    int answer;
    if (!s.boxes.empty()) {
        ScriptState::Box box = std::move(s.boxes.front());
        s.boxes.pop_front();
        s.shownBoxes.push_back({text, caption, style, box.answer});
        size_t index = s.shownBoxes.size() - 1;
        if (box.whileOpen) box.whileOpen();
        Scripts().shownBoxes[index].answer = box.answer;
        return box.answer;
    }
    if (IsHeadless()) {
        answer = DefaultButton(style);
        AppendToLog("Message box \"" + caption + "\": " + text + " -> " + std::to_string(answer) + "\n");
    } else {
        answer = showOnScreen(owner, text, caption, style);
    }
    s.shownBoxes.push_back({text, caption, style, answer});
    return answer;
}

void MessageBeep(int) {
    Scripts().beeps++;
    if (!IsHeadless() && QCoreApplication::instance()) QApplication::beep();
}

}  // namespace taskora
