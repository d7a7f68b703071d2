#include "platform/menu.h"

#include "core/native_path.h"
#include "platform/resource_table.h"
#include "platform/resources.h"

namespace taskora {
namespace {

void collect(const std::vector<MenuItem>& items, std::vector<uint32_t>& out) {
    for (const auto& i : items) {
        if (i.isPopup()) collect(i.items, out);
        else if (!i.isSeparator()) out.push_back(i.command);
    }
}

const MenuItem* find(const std::vector<MenuItem>& items, uint32_t command) {
    for (const auto& i : items) {
        if (i.isPopup()) {
            if (const MenuItem* f = find(i.items, command)) return f;
        } else if (!i.isSeparator() && i.command == command) {
            return &i;
        }
    }
    return nullptr;
}

const PictureResource* findPicture(const std::vector<PictureResource>& list, const std::string& name) {
    for (const auto& p : list)
        if (SameNameIgnoringCase(p.name, name)) return &p;
    return nullptr;
}

}  // namespace

void Menu::append(const std::string& text, uint32_t command, uint32_t flags) {
    m_items.push_back({text, command, flags & ~MF_POPUP, {}});
}

void Menu::appendSeparator() { m_items.push_back({"", 0, MF_SEPARATOR, {}}); }

void Menu::appendPopup(const std::string& text, Menu popup) {
    m_items.push_back({text, 0, MF_POPUP, std::move(popup.m_items)});
}

std::string Menu::textOf(uint32_t command) const {
    const MenuItem* i = find(m_items, command);
    return i ? i->text : std::string();
}

std::vector<uint32_t> Menu::commands() const {
    std::vector<uint32_t> out;
    collect(m_items, out);
    return out;
}

std::unique_ptr<Menu> LoadMenu(const std::string& name) {
    for (const auto& m : ProgramResources().menus)
        if (SameNameIgnoringCase(m.name, name)) return std::make_unique<Menu>(m.menu);
    return nullptr;
}

uint32_t AcceleratorTable::commandFor(uint32_t virtualKey, bool shift, bool control, bool alt) const {
    for (const auto& a : m_entries) {
        if (!(a.flags & FVIRTKEY) || a.key != virtualKey) continue;
        if (bool(a.flags & FSHIFT) != shift || bool(a.flags & FCONTROL) != control || bool(a.flags & FALT) != alt)
            continue;
        return a.command;
    }
    return 0;
}

std::unique_ptr<AcceleratorTable> LoadAccelerators(const std::string& name) {
    for (const auto& a : ProgramResources().accelerators)
        if (SameNameIgnoringCase(a.name, name)) return std::make_unique<AcceleratorTable>(a.entries);
    return nullptr;
}

std::string LoadString(int id) {
    for (const auto& s : ProgramResources().strings)
        if (s.id == id) return s.text;
    return {};
}

Bitmap LoadBitmap(const std::string& name) {
    const PictureResource* p = findPicture(ProgramResources().bitmaps, name);
    return p ? ParseXpm(p->xpm, p->lineCount) : Bitmap();
}

Bitmap LoadIcon(const std::string& name) {
    const PictureResource* p = findPicture(ProgramResources().icons, name);
    return p ? ParseXpm(p->xpm, p->lineCount) : Bitmap();
}

Bitmap LoadCursorPicture(const std::string& name, int* hotX, int* hotY) {
    const PictureResource* p = findPicture(ProgramResources().cursors, name);
    if (!p) return {};
    if (hotX) *hotX = p->hotX;
    if (hotY) *hotY = p->hotY;
    return ParseXpm(p->xpm, p->lineCount);
}

}  // namespace taskora
