// The profile (WIN.INI): sections and keys matched without regard to case, as Windows did.
// The user's profile lives in $TASKORA_PROFILE, else $XDG_CONFIG_HOME/taskora/win.ini
// (~/.config/taskora/win.ini); a missing one is created with the usual entries.
//
// Beside WIN.INI's own sections ([windows] device=, [devices], [ports] COM1:=9600,n,8,1,x)
// it holds this program's Linux settings: [portdevices] COM1=/dev/ttyS0, [drives] A=<dir>,
// [scrambler] key1= key2= key3=.
#pragma once

#include <string>
#include <vector>

namespace taskora {

class Profile {
public:
    // Reads the file; 1 when read, 0 when it does not exist (the profile is then empty),
    // -1 when it exists but cannot be read.
    int load(const std::string& path);
    // Parses text as a profile file (for fixtures and the default profile).
    void parse(const std::string& text);
    // Writes the profile back to the file it was loaded from (or path). 1 ok, 0 failed.
    int save(const std::string& path = {}) const;

    bool has(const std::string& section, const std::string& key) const;
    // The value, or def when the key is absent.
    std::string get(const std::string& section, const std::string& key,
                    const std::string& def = {}) const;
    // Adds or replaces a value. Ignored when it would not read back as one entry: an empty
    // section or key, a line break anywhere, '=' in the key, ']' in the section name.
    void set(const std::string& section, const std::string& key, const std::string& value);
    void remove(const std::string& section, const std::string& key);
    // The keys of a section in file order (their own spelling).
    std::vector<std::string> keys(const std::string& section) const;
    std::string text() const;
    const std::string& path() const { return m_path; }

private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    Section* findSection(const std::string& name);
    const Section* findSection(const std::string& name) const;

    std::vector<Section> m_sections;
    std::string m_path;
};

// Where the user's profile is (see above).
std::string ProfilePath();

// The text a new installation's profile starts with.
std::string DefaultProfileText();

// The user's profile, loaded (and created with the default text when missing) on first use.
Profile& UserProfile();

// Forgets the loaded profile, so that the next use reads ProfilePath() again (tests that
// point TASKORA_PROFILE elsewhere call it).
void ReloadUserProfile();

// Windows' GetProfileString on the user's profile: copies the value (or def) into buffer
// as a zero-terminated text of at most size-1 characters; returns the characters copied.
int GetProfileString(const char* section, const char* key, const char* def, char* buffer, int size);

// The number at the start of the value, or def when absent or not a number.
int GetProfileInt(const char* section, const char* key, int def);

// Sets the value (null: removes the key) in the user's profile and writes the file. 1 ok,
// 0 failed or refused (see Profile::set).
[[nodiscard]] int WriteProfileString(const char* section, const char* key, const char* value);

// The three key texts of the file layer's Scrambler as the profile sets them ([scrambler]
// key1..key3); an empty text where the profile has none (the built-in key then stays).
std::vector<std::string> ScramblerKeyTexts();

// Hands the profile's settings to the layers that use them: drive A:'s directory
// ([drives] A=) to the path mapping and the Scrambler's key texts to the file layer.
void ApplyProfileSettings();

}  // namespace taskora
