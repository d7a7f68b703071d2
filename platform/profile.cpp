/*
 * Holds a profile as a list of sections with their entries, read from text by parse and written
 * back whole by save. UserProfile loads one shared instance on first use, and the GetProfile and
 * WriteProfile functions work on it. Changes made through set or remove stay in memory until save,
 * whereas WriteProfileString saves at once. Comment lines and lines without '=' are not kept in
 * memory, so a saved file no longer has them.
 */
#include "platform/profile.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <sys/stat.h>

#include "core/native_path.h"
#include "core/scrambler.h"
#include "platform/whole_file.h"

namespace taskora {
namespace {

// Folds the case of ASCII letters alone; bytes from 128 up must be identical, so the result does
// not depend on which character set the file uses.
bool sameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x < 128) x = static_cast<unsigned char>(std::tolower(x));
        if (y < 128) y = static_cast<unsigned char>(std::tolower(y));
        if (x != y) return false;
    }
    return true;
}

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Creates each directory above the file from the top down: "/a/b/win.ini" makes "/a", then "/a/b".
// Results are ignored, since mkdir also fails for a directory that is already there; a real
// failure shows when the file is written.
void makeParentDirectories(const std::string& path) {
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] != '/') continue;
        std::string dir = path.substr(0, i);
        ::mkdir(dir.c_str(), 0755);
    }
}

// Whether section, key and value write out as the one line they must read back as: a line
// break, a '=' in the key or a ']' in the section name would make other entries of them.
bool writable(const std::string& section, const std::string& key, const std::string& value) {
    auto breaks = [](const std::string& t) { return t.find_first_of("\r\n") != std::string::npos; };
    if (trim(section).empty() || trim(key).empty()) return false;
    if (breaks(section) || breaks(key) || breaks(value)) return false;
    if (section.find(']') != std::string::npos || key.find('=') != std::string::npos) return false;
    // parse would take a line starting with '[' as a section header and one starting with ';' as a
    // comment. The key is not blank here, so it has a first character.
    const char first = trim(key)[0];
    return first != '[' && first != ';';
}

// An empty slot means that the profile has not been loaded yet, or was dropped by
// ReloadUserProfile.
std::unique_ptr<Profile>& userProfileSlot() {
    static std::unique_ptr<Profile> profile;
    return profile;
}

}  // namespace

int Profile::load(const std::string& path) {
    // The path is kept even when reading fails, so that UserProfile can save the default text to a
    // file that did not exist.
    m_path = path;
    m_sections.clear();
    std::string text;
    int status = ReadFileBytes(path, text);
    if (status == 1) parse(text);
    return status;
}

// Adds to the sections already held; load clears them first.
void Profile::parse(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    Section* current = nullptr;
    while (std::getline(in, line)) {
        std::string t = trim(line);
        if (t.empty() || t[0] == ';') continue;
        if (t[0] == '[') {
            size_t close = t.find(']');
            // A header without ']' takes the rest of the line as its name, so "[ports" and
            // "[ports]" open the same section.
            std::string name = trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            current = findSection(name);
            // A section that appears twice is merged into its first occurrence. Adding one can
            // move the vector's elements, so current is taken anew after push_back.
            if (!current) {
                m_sections.push_back({name, {}});
                current = &m_sections.back();
            }
            continue;
        }
        // The first '=' divides the line, so "a=b=c" gives the key "a" and the value "b=c".
        size_t eq = t.find('=');
        if (!current || eq == std::string::npos) continue;  // lines outside a section or without '=' mean nothing
        std::string key = trim(t.substr(0, eq));
        if (key.empty()) continue;
        std::string value = trim(t.substr(eq + 1));
        // The flag tells that the key was already there: "A=1" followed by "a=2" keeps 1.
        bool replaced = false;
        for (auto& e : current->entries) {
            if (sameText(e.key, key)) {  // the first entry wins on Windows; keep it
                replaced = true;
                break;
            }
        }
        if (!replaced) current->entries.push_back({key, value});
    }
}

std::string Profile::text() const {
    std::string out;
    for (const auto& s : m_sections) {
        if (!out.empty()) out += "\n";
        out += "[" + s.name + "]\n";
        for (const auto& e : s.entries) out += e.key + "=" + e.value + "\n";
    }
    return out;
}

// An explicit path is used for this call alone; m_path stays as it was. With neither path there is
// nowhere to write, and the result is 0.
int Profile::save(const std::string& path) const {
    std::string target = path.empty() ? m_path : path;
    if (target.empty()) return 0;
    makeParentDirectories(target);
    return WriteFileReplacing(target, text(), ".new");
}

Profile::Section* Profile::findSection(const std::string& name) {
    for (auto& s : m_sections)
        if (sameText(s.name, name)) return &s;
    return nullptr;
}

const Profile::Section* Profile::findSection(const std::string& name) const {
    for (const auto& s : m_sections)
        if (sameText(s.name, name)) return &s;
    return nullptr;
}

// Tells a key with an empty value from a missing one, which get with an empty default cannot do.
bool Profile::has(const std::string& section, const std::string& key) const {
    const Section* s = findSection(section);
    if (!s) return false;
    for (const auto& e : s->entries)
        if (sameText(e.key, key)) return true;
    return false;
}

std::string Profile::get(const std::string& section, const std::string& key,
                         const std::string& def) const {
    const Section* s = findSection(section);
    if (!s) return def;
    for (const auto& e : s->entries)
        if (sameText(e.key, key)) return e.value;
    return def;
}

void Profile::set(const std::string& section, const std::string& key, const std::string& value) {
    if (!writable(section, key, value)) return;
    Section* s = findSection(section);
    if (!s) {
        m_sections.push_back({section, {}});
        // Taken after push_back, which may have moved the sections.
        s = &m_sections.back();
    }
    for (auto& e : s->entries) {
        if (sameText(e.key, key)) {
            // The entry keeps its place and the spelling of its key.
            e.value = value;
            return;
        }
    }
    s->entries.push_back({key, value});
}

void Profile::remove(const std::string& section, const std::string& key) {
    Section* s = findSection(section);
    if (!s) return;
    for (auto it = s->entries.begin(); it != s->entries.end(); ++it) {
        if (sameText(it->key, key)) {
            // The iterator is invalid after erase, so the loop must end here; one match is enough,
            // as parse and set do not add a key twice. The section stays even when it is empty.
            s->entries.erase(it);
            return;
        }
    }
}

std::vector<std::string> Profile::keys(const std::string& section) const {
    std::vector<std::string> out;
    if (const Section* s = findSection(section))
        for (const auto& e : s->entries) out.push_back(e.key);
    return out;
}

// A variable that is set but empty counts as unset. Without any of them the profile is win.ini in
// the current directory.
std::string ProfilePath() {
    if (const char* p = std::getenv("TASKORA_PROFILE"); p && *p) return p;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x) + "/taskora/win.ini";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.config/taskora/win.ini";
    return "win.ini";
}

std::string DefaultProfileText() {
    std::string text =
        "[windows]\n"
        "device=\n"
        "\n[devices]\n"
        "\n[ports]\n";
    for (int n = 1; n <= 4; ++n) text += "COM" + std::to_string(n) + ":=9600,n,8,1,x\n";
    text += "\n[portdevices]\n";
    // Device numbers start at 0, so COM1 is /dev/ttyS0 and COM8 is /dev/ttyS7.
    for (int n = 1; n <= 8; ++n)
        text += "COM" + std::to_string(n) + "=/dev/ttyS" + std::to_string(n - 1) + "\n";
    text += "\n[drives]\nA=/media/floppy\n";
    return text;
}

Profile& UserProfile() {
    auto& slot = userProfileSlot();
    if (!slot) {
        slot = std::make_unique<Profile>();
        std::string path = ProfilePath();
        // Only a missing file gets the default text. One that exists but cannot be read (-1) is
        // not overwritten here, and the profile is then empty.
        if (slot->load(path) == 0) {
            slot->parse(DefaultProfileText());
            slot->save(path);  // a new installation starts from the usual entries
        }
    }
    return *slot;
}

// References obtained from UserProfile earlier are invalid after this, and changes not yet saved
// are lost.
void ReloadUserProfile() { userProfileSlot().reset(); }

int GetProfileString(const char* section, const char* key, const char* def, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    const Profile& p = UserProfile();
    // Asking has first lets a key with an empty value yield an empty text instead of def.
    std::string value = (section && key && p.has(section, key)) ? p.get(section, key) : (def ? def : "");
    // One byte is kept for the closing zero: "9600" with size 3 copies "96" and returns 2.
    size_t n = std::min(value.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

int GetProfileInt(const char* section, const char* key, int def) {
    if (!section || !key) return def;
    const Profile& p = UserProfile();
    if (!p.has(section, key)) return def;
    std::string value = p.get(section, key);
    char* end = nullptr;
    long v = std::strtol(value.c_str(), &end, 10);
    // No digits were read. Text after a number does no harm: "12abc" gives 12, "abc" gives def.
    if (end == value.c_str()) return def;
    // A number past an int's range is held at its end rather than wrapped round.
    return static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX));
}

int WriteProfileString(const char* section, const char* key, const char* value) {
    if (!section || !key) return 0;
    // Checked here as well because set ignores such an entry silently, and the save after it would
    // report success.
    if (value && !writable(section, key, value)) return 0;
    Profile& p = UserProfile();
    if (value)
        p.set(section, key, value);
    else
        p.remove(section, key);
    return p.save();
}

std::vector<std::string> ScramblerKeyTexts() {
    const Profile& p = UserProfile();
    std::vector<std::string> out;
    // There are three texts whatever the profile holds; ApplyProfileSettings relies on it when it
    // indexes them.
    for (int i = 1; i <= 3; ++i) out.push_back(p.get("scrambler", "key" + std::to_string(i)));
    return out;
}

void ApplyProfileSettings() {
    const Profile& p = UserProfile();
    SetFloppyDirectory(p.get("drives", "A"));
    std::vector<std::string> keys = ScramblerKeyTexts();
    SetScramblerKeys(keys[0].c_str(), keys[1].c_str(), keys[2].c_str());
}

}  // namespace taskora
