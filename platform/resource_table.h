// The program's built-in resources as plain data: the resources library fills this table
// and the platform looks names up in it (without regard to case). Pictures are XPM texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/menu.h"

namespace taskora {

struct PictureResource {
    std::string name;
    const char* const* xpm = nullptr;
    int lineCount = 0;
    int hotX = 0, hotY = 0;  // cursors: the hot spot
};

struct MenuResource {
    std::string name;
    Menu menu;
};

struct AcceleratorResource {
    std::string name;
    std::vector<Accelerator> entries;
};

struct StringResource {
    int id = 0;
    std::string text;  // Latin-1
};

struct ResourceTable {
    std::vector<MenuResource> menus;
    std::vector<AcceleratorResource> accelerators;
    std::vector<PictureResource> bitmaps;
    std::vector<PictureResource> icons;
    std::vector<PictureResource> cursors;
    std::vector<StringResource> strings;
    std::vector<DialogTemplate> dialogs;
};

// Defined by the resources library.
const ResourceTable& ProgramResources();

}  // namespace taskora
