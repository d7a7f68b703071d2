/*
 * Asks the user to pick from a list or to type a line of text. Both functions record what they
 * would show, then take a scripted answer if one is queued, give up when headless, and only then
 * open a Qt dialog. They return 1 when an answer was stored and 0 otherwise.
 */
#include <QInputDialog>
#include <QLineEdit>

#include "platform/application.h"
#include "platform/list_dialog.h"
#include "platform/qt/internal.h"
#include "platform/qt/scripts.h"

namespace taskora {

int ChooseFromList(WindowHandle owner, const std::string& caption, const std::string& label,
                   const std::vector<std::string>& items, int& chosen) {
    StartPlatform();
    ScriptState& s = Scripts();
    s.shownLists.push_back({caption, label, items});
    // An empty list ends here, before a scripted choice is taken from the queue, so that choice
    // stays for the next call.
    if (items.empty()) return 0;
    if (!s.listChoices.empty()) {
        int answer = s.listChoices.front();
        s.listChoices.pop_front();
        // An index outside the list, such as -1, or 3 for three items, acts as a cancel.
        if (answer < 0 || answer >= static_cast<int>(items.size())) return 0;
        chosen = answer;
        return 1;
    }
    if (IsHeadless()) return 0;
    QStringList list;
    for (const auto& i : items) list << toQt(i);
    WindowImpl* impl = ImplOf(owner);
    QWidget* parent = impl && impl->outer ? impl->outer->window() : nullptr;
    bool ok = false;
    // On entry chosen names the item to preselect; out of range, the first item is used.
    int current = chosen >= 0 && chosen < static_cast<int>(items.size()) ? chosen : 0;
    QString picked = QInputDialog::getItem(parent, toQt(caption), toQt(label), list, current, false, &ok);
    if (!ok) return 0;
    // The dialog is not editable, so the returned text is one of the items and can be looked up in
    // the list.
    chosen = static_cast<int>(list.indexOf(picked));
    return chosen >= 0 ? 1 : 0;
}

int AskText(WindowHandle owner, const std::string& caption, const std::string& label, std::string& text) {
    StartPlatform();
    ScriptState& s = Scripts();
    s.shownLists.push_back({caption, label, {text}});
    if (!s.texts.empty()) {
        std::optional<std::string> answer = s.texts.front();
        s.texts.pop_front();
        // A missing value means cancel, while an empty string is a valid answer and is stored.
        if (!answer) return 0;
        text = *answer;
        return 1;
    }
    if (IsHeadless()) return 0;
    WindowImpl* impl = ImplOf(owner);
    QWidget* parent = impl && impl->outer ? impl->outer->window() : nullptr;
    bool ok = false;
    QString answer = QInputDialog::getText(parent, toQt(caption), toQt(label), QLineEdit::Normal, toQt(text), &ok);
    if (!ok) return 0;
    text = fromQt(answer);
    return 1;
}

}  // namespace taskora
