// A fresh run of the program for each test: its own working directory and profile (win.ini
// in it), an empty tree and name table whose head is the installation's base environ (so
// that the fixed name numbers hold), an error log of its own, no hooks filled in, the
// shell's own built-in functions registered, and the offscreen platform.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window_handle.h"
#include "tests/support/scratch_dir.h"

namespace taskora {

struct Node;
class MainFrame;
class MdiFrame;

class ShellTest : public test::ScratchDirTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Ends this run and starts a fresh one (each case of a table that needs a run of its own).
    void nextRun() {
        TearDown();
        SetUp();
    }

    // Writes text (UTF-8 in the test, Latin-1 on disk) into the working directory, making
    // the directories on its way.
    void writeFile(const std::string& name, const std::string& utf8Text);
    // Writes text scrambled, as environ and data text files are kept.
    void writeScrambled(const std::string& name, const std::string& utf8Text);
    // A scrambled file's text, descrambled by the name it is kept under.
    std::string readScrambled(const std::string& name) const;
    // Parses definition text into the main tree.
    void loadText(const std::string& utf8Text, int origin = 0);
    // What this run's error log holds.
    std::string log() const { return logText(); }
    // Closes a window at the end of the test (when it is still there).
    void keep(WindowHandle window) { m_windows.push_back(window); }
    // The program's frame made from the tree as it stands and shown, closed at the end of
    // the test (a failure and null when it could not be made).
    MainFrame* openFrame();
    // A plain MDI frame for windows to open in, closed at the end of the test (a failure and
    // null when it could not be made).
    MdiFrame* openMdiFrame(const char* title = "frame", int width = 1024, int height = 768);

    std::vector<WindowHandle> m_windows;
};

// The base environ of the installation sources as Latin-1 text.
std::string BaseEnvironText();

// The help windows open among frame's children, as "caption|file" in the order they were
// opened.
std::vector<std::string> OpenHelpPages(WindowHandle frame);

}  // namespace taskora
