// Menu bars and pop-up menus on QMenuBar and QMenu. A choice is posted as WM_COMMAND.
#include <QCursor>
#include <QMenu>
#include <QMenuBar>

#include "platform/application.h"
#include "platform/mdi.h"
#include "platform/menu.h"
#include "platform/qt/internal.h"
#include "platform/qt/scripts.h"

namespace taskora {
namespace {

// "&Undo <Alt+BkSp>" and "&Next\tF3": the part after the tab or '<' is shown as the key.
void splitHint(const std::string& text, QString& label, QString& hint) {
    size_t tab = text.find('\t');
    size_t angle = text.find(" <");
    if (tab != std::string::npos) {
        label = toQt(text.substr(0, tab));
        hint = toQt(text.substr(tab + 1));
    } else if (angle != std::string::npos && text.back() == '>') {
        label = toQt(text.substr(0, angle));
        hint = toQt(text.substr(angle + 2, text.size() - angle - 3));
    } else {
        label = toQt(text);
    }
}

void fill(QMenu* menu, const std::vector<MenuItem>& items, WindowHandle owner, uint32_t* chosen) {
    for (const auto& item : items) {
        if (item.isSeparator()) {
            menu->addSeparator();
            continue;
        }
        QString label, hint;
        splitHint(item.text, label, hint);
        if (item.isPopup()) {
            fill(menu->addMenu(label), item.items, owner, chosen);
            continue;
        }
        QAction* a = menu->addAction(hint.isEmpty() ? label : label + "\t" + hint);
        a->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
        if (item.flags & MF_CHECKED) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        uint32_t command = item.command;
        if (chosen) {
            QObject::connect(a, &QAction::triggered, a, [chosen, command] { *chosen = command; });
        } else {
            AdaptMenuAction(a, owner, command);
        }
    }
}

void addWindowList(QMenu* menu, MdiFrame* frame) {
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, frame] {
        for (QAction* a : menu->actions())
            if (a->property("taskoraChild").isValid()) menu->removeAction(a);
        std::vector<WindowHandle> children = frame->children();
        int n = 1;
        for (WindowHandle child : children) {
            QAction* a = menu->addAction(QString("&%1 ").arg(n++) + toQt(GetWindowText(child)));
            a->setProperty("taskoraChild", child);
            QObject::connect(a, &QAction::triggered, a, [child] {
                ShowWindow(child, IsIconic(child) ? SW_RESTORE : SW_SHOW);
                SetFocus(child);
            });
        }
    });
}

}  // namespace

int SetMenu(WindowHandle window, const Menu& menu) {
    WindowImpl* impl = ImplOf(window);
    if (!impl) return 0;
    auto* main = qobject_cast<QMainWindow*>(impl->outer.data());
    if (!main) return 0;
    impl->menuBar = menu;
    QMenuBar* bar = new QMenuBar;
    auto* frame = dynamic_cast<MdiFrame*>(impl->owner);
    int position = 0;
    for (const auto& item : menu.items()) {
        QString label, hint;
        splitHint(item.text, label, hint);
        if (item.isPopup()) {
            QMenu* m = bar->addMenu(label);
            fill(m, item.items, window, nullptr);
            if (frame && position == frame->windowMenuPosition()) addWindowList(m, frame);
        } else if (!item.isSeparator()) {
            QAction* a = bar->addAction(label);
            uint32_t command = item.command;
            AdaptMenuAction(a, window, command);
        }
        ++position;
    }
    main->setMenuBar(bar);  // takes ownership and deletes the old bar
    if (menu.items().empty()) bar->hide();
    return 1;
}

Menu GetMenu(WindowHandle window) {
    WindowImpl* impl = ImplOf(window);
    return impl ? impl->menuBar : Menu();
}

int TrackPopupMenu(const Menu& popup, uint32_t flags, int x, int y, WindowHandle owner) {
    if (!StartPlatform() || !IsWindow(owner)) return 0;
    // A menu that holds one pop-up (as resources do) shows that pop-up's items.
    std::vector<MenuItem> items = popup.items();
    if (items.size() == 1 && items[0].isPopup()) items = items[0].items;
    ScriptState& s = Scripts();
    s.shownMenus.push_back({Menu(items), {x, y}, owner});
    uint32_t chosen = 0;
    if (!s.menuChoices.empty()) {
        chosen = s.menuChoices.front();
        s.menuChoices.pop_front();
    } else if (!IsHeadless()) {
        QMenu menu;
        fill(&menu, items, owner, &chosen);
        menu.exec(QPoint(x, y));
    }
    if (!chosen) return 0;
    PostMessage(owner, WM_COMMAND, chosen, 0);
    return 1;
}

}  // namespace taskora
