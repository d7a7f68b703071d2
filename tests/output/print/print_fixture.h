// The fixture of the printing tests: a fresh run of the program with a profile of its own
// (so that [windows] device= names the printer the test chose) and the Finnish catalogue,
// whose texts the progress dialogs show.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "core/message_catalogue.h"
#include "platform/profile.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell/shell_support.h"

namespace taskora {

class PrintTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        const char* before = std::getenv("TASKORA_PROFILE");
        m_hadProfile = before != nullptr;
        if (before) m_profileBefore = before;
        ::setenv("TASKORA_PROFILE", path("win.ini").c_str(), 1);
        ReloadUserProfile();
        if (const char* source = std::getenv("TASKORA_SOURCE_DIR"))
            SetCataloguePath(std::string(source) + "/installation/error100.fi");
    }
    void TearDown() override {
        ShellTest::TearDown();
        if (m_hadProfile) ::setenv("TASKORA_PROFILE", m_profileBefore.c_str(), 1);
        else ::unsetenv("TASKORA_PROFILE");
        ReloadUserProfile();
    }
    // Makes printer (name,driver,port) the profile's current printer.
    void setDevice(const std::string& entry) { UserProfile().set("windows", "device", entry); }
    std::string pdfPrinter(const std::string& file) { return "PDF,PDF," + path(file); }

    bool m_hadProfile = false;
    std::string m_profileBefore;
};

// The number of pages of a PDF file Qt wrote; 0 when it is no PDF.
inline int PdfPageCount(const std::string& pdf) {
    if (pdf.compare(0, 5, "%PDF-") != 0) return 0;
    std::smatch m;
    if (!std::regex_search(pdf, m, std::regex("/Count ([0-9]+)"))) return 0;
    return std::stoi(m[1]);
}

}  // namespace taskora
