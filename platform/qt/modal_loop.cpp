// The wait of a modal dialog: the dialog blocks the program's other windows, its owner's
// window is disabled as Windows did, and a nested loop runs until the dialog is gone. Tests act in it through a script; headless without one, the
// stand-in answer ends it, so that nothing waits for a user who is not there.
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "core/error_log.h"
#include "platform/application.h"
#include "platform/modal_window.h"
#include "platform/qt/internal.h"
#include "platform/qt/scripts.h"

namespace taskora {
namespace {

// Ends the loop when the dialog's destruction hides its widget (the widget itself goes later).
class EndWatch : public QObject {
public:
    EndWatch(QEventLoop* loop, WindowHandle dialog) : m_loop(loop), m_dialog(dialog) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Hide && !IsWindow(m_dialog)) m_loop->quit();
        return false;
    }

private:
    QEventLoop* m_loop;
    WindowHandle m_dialog;
};

}  // namespace

namespace {

void waitUntilGone(WindowHandle dialog, const std::function<void()>& answerUnattended, bool modal) {
    WindowImpl* impl = ImplOf(dialog);
    if (!impl || !impl->outer) return;
    QPointer<QWidget> outer = impl->outer.data();
    if (modal) {
        // Modality takes effect when the window is shown.
        outer->hide();
        outer->setWindowModality(Qt::ApplicationModal);
        outer->show();
    }
    ScriptState& s = Scripts();
    s.shownDialogs.push_back({GetWindowText(dialog)});
    if (!s.dialogs.empty()) {
        std::function<void(WindowHandle)> whileOpen = std::move(s.dialogs.front());
        s.dialogs.pop_front();
        if (whileOpen) whileOpen(dialog);
    }
    if (IsWindow(dialog) && IsHeadless()) {
        AppendToLog("Dialog \"" + GetWindowText(dialog) + "\": answered by its default button\n");
        if (answerUnattended) answerUnattended();
        if (IsWindow(dialog)) DestroyWindow(dialog);
    }
    if (!IsWindow(dialog) || !outer) return;
    QEventLoop loop;
    EndWatch watch(&loop, dialog);
    outer->installEventFilter(&watch);
    QObject::connect(outer, &QObject::destroyed, &loop, &QEventLoop::quit);  // a dialog hidden before it went
    loop.exec(QEventLoop::DialogExec);
    if (outer) outer->removeEventFilter(&watch);
}

}  // namespace

void RunModalLoop(WindowHandle dialog, WindowHandle owner, const std::function<void()>& answerUnattended) {
    WindowImpl* ownerImpl = ImplOf(owner);
    QPointer<QWidget> top = ownerImpl && ownerImpl->outer ? ownerImpl->outer->window() : nullptr;
    const bool disable = top && top->isEnabled();
    if (disable) top->setEnabled(false);
    waitUntilGone(dialog, answerUnattended, true);
    if (disable && top) top->setEnabled(true);
}

void WaitForWindowToClose(WindowHandle window, const std::function<void()>& answerUnattended) {
    waitUntilGone(window, answerUnattended, false);
}

}  // namespace taskora
