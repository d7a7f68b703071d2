// What the control tests share: a parent window that keeps the program's private messages
// its children send it, on a fresh run of the program.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/window.h"
#include "tests/support/shell/shell_support.h"

namespace taskora {

struct Notice {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    friend bool operator==(const Notice&, const Notice&) = default;
};

// Keeps every WM_USER message that reaches it.
class NoticeBoard : public Window {
public:
    NoticeBoard() : Window(ClassNamed("Lomake")) {}
    long handle(const Message& m) override {
        if (m.message >= WM_USER) {
            notices.push_back({m.message, m.wParam, m.lParam});
            return 0;
        }
        return Window::handle(m);
    }
    std::vector<Notice> notices;
};

class ControlTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        m_board = new NoticeBoard;
        ASSERT_EQ(m_board->create(nullptr, "Lomake", 0, 0, 600, 400), 1);
        keep(m_board->hwnd());
    }
    // The notices since the last call.
    std::vector<Notice> notices() {
        std::vector<Notice> n = std::move(m_board->notices);
        m_board->notices.clear();
        return n;
    }

    NoticeBoard* m_board = nullptr;
};

}  // namespace taskora
