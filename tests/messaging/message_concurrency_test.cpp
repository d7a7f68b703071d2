// Several processes on one shared directory, as stations on a network drive: writers drop
// messages while a reader lists, reads and deletes them, or a mover carries them away.
#include "core/file_layer.h"
#include "core/file_list.h"
#include "core/native_path.h"
#include "core/node.h"
#include "messaging/floppy_transfer.h"
#include "messaging/message_writers.h"
#include "tests/support/work_dir_test.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace taskora {
namespace {

using MessageConcurrencyTest = testing::WorkDirTest;

const int kPerWriter = 500;

// The id a writer puts into its i-th question, and the body text that question must end
// with when it is whole.
std::string idOf(int writer, int i) { return "w" + std::to_string(writer) + "-" + std::to_string(i); }

pid_t startWriter(int writer, const char* directory, int count) {
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    int failures = 0;
    for (int i = 0; i < count; ++i)
        if (!SendQuestion("server", "client", directory, idOf(writer, i).c_str())) ++failures;
    ::_exit(failures == 0 ? 0 : 1);
}

bool finished(pid_t pid, int* status) { return ::waitpid(pid, status, WNOHANG) == pid; }

// The id held by a whole question message, or empty when the text is not a whole one.
std::string wholeQuestionId(const std::string& text) {
    const std::string head = "\r\nkysymys {\r\n henkil\xf6tunnus = ";
    size_t at = text.find(head);
    if (text.rfind("viesti {\r\n", 0) != 0 || at == std::string::npos) return {};
    size_t idStart = at + head.size(), idEnd = text.find("\r\n", idStart);
    if (idEnd == std::string::npos) return {};
    std::string tail = "\r\n kysyj\xe4 = client\r\n}\r\n\r\n";
    if (text.compare(idEnd, std::string::npos, tail) != 0) return {};
    return text.substr(idStart, idEnd - idStart);
}

// Reads and deletes every readable file of directory; ids seen are counted.
void drain(const char* directory, std::map<std::string, int>& seen, std::vector<std::string>& broken) {
    Node* list = ListReadableFiles(directory);
    for (Node* entry = list; entry; entry = entry->next) {
        std::string native = ResolvePath(EntryPath(entry));
        std::string text = test::ReadBytes(native);
        std::string id = wholeQuestionId(text);
        if (id.empty()) broken.push_back(native + ": " + std::to_string(text.size()) + " bytes");
        else ++seen[id];
        std::remove(native.c_str());
    }
    ReleaseFileList(list);
}

TEST_F(MessageConcurrencyTest, ReaderNeverSeesAHalfWrittenMessageAndEachArrivesOnce) {
    makeDir("viesti");
    pid_t writers[2] = {startWriter(0, "viesti", kPerWriter), startWriter(1, "viesti", kPerWriter)};
    ASSERT_GT(writers[0], 0);
    ASSERT_GT(writers[1], 0);
    std::map<std::string, int> seen;
    std::vector<std::string> broken;
    int status[2] = {-1, -1};
    bool done[2] = {false, false};
    while (!(done[0] && done[1])) {
        drain("viesti", seen, broken);
        for (int w = 0; w < 2; ++w)
            if (!done[w]) done[w] = finished(writers[w], &status[w]);
    }
    drain("viesti", seen, broken);
    for (int w = 0; w < 2; ++w) EXPECT_TRUE(WIFEXITED(status[w]) && WEXITSTATUS(status[w]) == 0) << "writer " << w;
    EXPECT_TRUE(broken.empty()) << broken.size() << " broken, first " << broken.front();
    EXPECT_EQ(seen.size(), size_t(2 * kPerWriter));
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < kPerWriter; ++i) EXPECT_EQ(seen[idOf(w, i)], 1) << idOf(w, i);
    EXPECT_EQ(names("viesti"), std::vector<std::string>{});  // no lock or temporary left
}

TEST_F(MessageConcurrencyTest, MovingWhileAWriterAddsLosesAndDuplicatesNothing) {
    makeDir("viesti");
    makeDir("floppy");
    const int count = 300;
    pid_t writer = startWriter(0, "viesti", count);
    ASSERT_GT(writer, 0);
    int status = -1;
    bool done = false;
    while (!done) {
        MoveFiles("viesti", "floppy");
        done = finished(writer, &status);
    }
    MoveFiles("viesti", "floppy");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(names("viesti"), std::vector<std::string>{});

    std::map<std::string, int> seen;
    std::vector<std::string> broken;
    drain("floppy", seen, broken);
    EXPECT_TRUE(broken.empty()) << broken.size() << " broken, first " << broken.front();
    EXPECT_EQ(seen.size(), size_t(count));
    for (int i = 0; i < count; ++i) EXPECT_EQ(seen[idOf(0, i)], 1) << idOf(0, i);
    EXPECT_EQ(names("floppy"), std::vector<std::string>{});
}

}  // namespace
}  // namespace taskora
