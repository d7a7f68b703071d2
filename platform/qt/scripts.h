// Scripted answers and the record of what was shown, shared by the boxes, dialogs and
// menus and read by the test support.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/test_support.h"

namespace taskora {

struct ScriptState {
    struct Box {
        int answer;
        std::function<void()> whileOpen;
    };
    std::deque<Box> boxes;
    std::vector<test::ShownMessageBox> shownBoxes;
    std::deque<std::string> fileDialogs;
    std::vector<test::ShownFileDialog> shownFileDialogs;
    std::deque<uint32_t> menuChoices;
    std::vector<test::ShownMenu> shownMenus;
    std::deque<int> listChoices;
    std::deque<std::optional<std::string>> texts;
    std::vector<test::ShownList> shownLists;
    std::deque<std::function<void(WindowHandle)>> dialogs;
    std::vector<test::ShownDialog> shownDialogs;
    int beeps = 0;
};

ScriptState& Scripts();

}  // namespace taskora
