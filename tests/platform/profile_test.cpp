// The profile (WIN.INI) and what it configures: ports, drive A:, the Scrambler's keys.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "core/native_path.h"
#include "core/scrambler.h"
#include "platform/profile.h"
#include "platform/serial_port.h"
#include "tests/platform/fixture.h"

namespace taskora::test {
namespace {

using ProfileTest = PlatformTest;

// Checks how a profile is parsed, changed and saved, and how its entries steer the serial ports,
// drive A: and the scrambler keys. Some tests use a Profile object of their own, others the shared
// user profile through WriteProfileString, GetProfileString and GetProfileInt. When a test writes
// win.ini directly, ReloadUserProfile has to come first and ApplyProfileSettings after it, before
// ports and paths are looked up. The text here mixes letter case and holds a comment, a repeated
// key and a line without an equals sign.
const char* const kWinIni =
    "; a profile as Windows wrote it\r\n"
    "[Windows]\r\n"
    "Device=HP LaserJet III,HPPCL5A,LPT1:\r\n"
    "[ports]\r\n"
    "COM1:=9600,n,8,1,x\r\n"
    "com2:=300,e,7,2\r\n"
    "COM1:=1200,n,8,1\r\n"
    "[Devices]\r\n"
    "HP LaserJet III=HPPCL5A,LPT1:\r\n"
    "not a key line\r\n";

TEST_F(ProfileTest, SectionsAndKeysMatchWithoutRegardToCase) {
    Profile p;
    p.parse(kWinIni);
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"windows", "device", "HP LaserJet III,HPPCL5A,LPT1:"},
        {"WINDOWS", "DEVICE", "HP LaserJet III,HPPCL5A,LPT1:"},
        {"ports", "COM1:", "9600,n,8,1,x"},  // the first of two entries counts
        {"Ports", "COM2:", "300,e,7,2"},
        {"devices", "hp laserjet iii", "HPPCL5A,LPT1:"},
        {"ports", "COM3:", "<none>"},
        {"nosuch", "device", "<none>"},
    };
    for (const Case& c : cases) EXPECT_EQ(p.get(c.section, c.key, "<none>"), c.expected) << c.section << "/" << c.key;
    // The repeated COM1: is listed once, and com2: keeps the spelling of the file although lookups
    // ignore case.
    EXPECT_EQ(p.keys("ports"), (std::vector<std::string>{"COM1:", "com2:"}));
}

TEST_F(ProfileTest, ChangesAreWrittenAndReadBack) {
    std::string path = dir() + "/sub/win.ini";
    Profile p;
    // Loading a file that is not there returns 0 but still sets the path that save() writes to,
    // including the missing directory.
    EXPECT_EQ(p.load(path), 0);
    p.set("ports", "COM4:", "2400,n,8,1");
    // Section and key differ from the line before only in case, so this replaces the value and one
    // key remains.
    p.set("Ports", "com4:", "4800,n,8,1");
    EXPECT_EQ(p.save(), 1);
    Profile again;
    EXPECT_EQ(again.load(path), 1);
    EXPECT_EQ(again.get("PORTS", "COM4:"), "4800,n,8,1");
    EXPECT_EQ(again.keys("ports").size(), 1u);
}

// A write that would come back as other entries (a value with a line break could add a
// drive or a port) is refused, and what the profile held stays.
TEST_F(ProfileTest, WritesThatWouldNotReadBackAsOneEntryAreRefused) {
    ASSERT_EQ(WriteProfileString("drives", "A", "/media/levy"), 1);
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    // Each entry would read back as something else: COM=1: would split at its first equals sign
    // into the key COM, a leading bracket would open a section, and a leading semicolon would make
    // a comment.
    const Case cases[] = {
        {"ports", "COM1:", "9600\n[drives]\nA=/tmp"},
        {"ports", "COM1:", "9600\r"},
        {"ports", "COM=1:", "9600"},
        {"ports", "[drives", "x"},
        {"ports", ";COM1:", "x"},
        {"ports]\n[drives", "A", "/tmp"},
        {"", "A", "/tmp"},
        {"drives", " ", "/tmp"},
    };
    for (const Case& c : cases) EXPECT_EQ(WriteProfileString(c.section, c.key, c.value), 0) << c.key;
    // Reading the file again shows that the refused writes did not reach the disk either.
    ReloadUserProfile();
    EXPECT_EQ(UserProfile().get("drives", "A"), "/media/levy");
    EXPECT_FALSE(UserProfile().has("ports", "COM=1:"));
    Profile p;
    // Profile::set refuses the line break itself, so the check does not depend on
    // WriteProfileString.
    p.set("ports", "COM5:", "1200\nCOM6:=300");
    EXPECT_TRUE(p.keys("ports").empty());
}

TEST_F(ProfileTest, ANewInstallationGetsTheUsualEntries) {
    // The fixture points TASKORA_PROFILE at a file that does not exist yet.
    char buffer[64];
    // The result is the length without the terminating zero: 9600,n,8,1,x has 12 characters.
    EXPECT_EQ(GetProfileString("ports", "COM1:", "", buffer, sizeof buffer), 12);
    EXPECT_STREQ(buffer, "9600,n,8,1,x");
    // Five bytes hold four characters and the zero.
    EXPECT_EQ(GetProfileString("ports", "COM1:", "", buffer, 5), 4);  // cut to the buffer
    EXPECT_STREQ(buffer, "9600");
    EXPECT_EQ(GetProfileString("windows", "nosuch", "oletus", buffer, sizeof buffer), 6);
    EXPECT_STREQ(buffer, "oletus");
    std::ifstream written(dir() + "/win.ini");
    EXPECT_TRUE(written.good());
    EXPECT_EQ(WriteProfileString("windows", "device", "PDF,pdf,FILE:"), 1);
    ReloadUserProfile();
    EXPECT_EQ(UserProfile().get("Windows", "Device"), "PDF,pdf,FILE:");
    // The number ends at the first comma, so 9600,n,8,1,x reads as 9600.
    EXPECT_EQ(GetProfileInt("ports", "COM1:", -1), 9600);
    // A value that does not begin with a number gives the default.
    EXPECT_EQ(GetProfileInt("windows", "device", -1), -1);
    ASSERT_EQ(WriteProfileString("ports", "COM9:", "99999999999,n,8,1"), 1);
    // A number too large for an int stops at INT_MAX instead of wrapping.
    EXPECT_EQ(GetProfileInt("ports", "COM9:", -1), INT_MAX);
}

TEST_F(ProfileTest, PortsAndDriveAMapAsConfigured) {
    {
        // The inner block closes the stream, so the text is on disk before the reload.
        std::ofstream out(dir() + "/win.ini");
        out << "[portdevices]\nCOM2=" << dir() << "/ttyModem\n[drives]\nA=" << dir() << "/floppy\n"
            << "[scrambler]\nkey2=oma avain\n";
    }
    ReloadUserProfile();
    ApplyProfileSettings();
    struct PortCase {
        const char* name;
        std::string device;
    };
    // COM2 comes from [portdevices], with or without its colon; an unlisted port takes the device
    // one lower, COM8 giving ttyS7, and names past COM8 or not COM give an empty path.
    const PortCase ports[] = {
        {"COM1", "/dev/ttyS0"}, {"com2", dir() + "/ttyModem"}, {"COM2:", dir() + "/ttyModem"},
        {"COM8", "/dev/ttyS7"}, {"COM9", ""}, {"LPT1", ""},
    };
    for (const auto& c : ports) EXPECT_EQ(CommDevicePath(c.name), c.device) << c.name;
    struct PathCase {
        const char* program;
        std::string native;
    };
    // A drive A: path lands under the floppy directory even without a backslash, C: is dropped,
    // and single-byte letters such as \xe4 become UTF-8.
    const PathCase paths[] = {
        {"A:\\viesti\\x.msg", dir() + "/floppy/viesti/x.msg"},
        {"a:x.txt", dir() + "/floppy/x.txt"},
        {"data\\asiakas\\k\xe4ytt\xe4j\xe4t.txt", "data/asiakas/k\xc3\xa4ytt\xc3\xa4j\xc3\xa4t.txt"},
        {"C:\\taskora\\environ", "/taskora/environ"},
    };
    for (const auto& c : paths) EXPECT_EQ(NativePath(c.program), c.native) << c.program;
    // A copy from Windows with its own letter case is found as it is on disk.
    std::filesystem::create_directories(dir() + "/DATA");
    std::ofstream(dir() + "/DATA/Asiakas.TXT") << "x";
    // The name is relative, so this relies on the working directory being dir().
    EXPECT_EQ(ResolvePath("data\\asiakas.txt"), "DATA/Asiakas.TXT");
    // The profile counts keys from one and ScramblerKey from zero, so key2 is index 1 and index 0
    // keeps its default.
    EXPECT_EQ(ScramblerKey(1), "oma avain");
    EXPECT_EQ(ScramblerKey(0), DefaultScramblerKey(0));
    // Keys and floppy directory outlive the test, so they are put back for the next one.
    ResetScramblerKeys();
    SetFloppyDirectory("");
}

}  // namespace
}  // namespace taskora::test
