// The paths a modem peer names (<PUTFILE>, <DIRECTORY>) and the paths this station sends,
// both relative to the link's working directory.
//
// A peer writes DOS paths in Latin-1: an optional drive, backslashes, a leading backslash
// for the root. On this station that root is the working directory: "viesti\abc",
// "\viesti\abc" and "C:\viesti\abc" all name <work>/viesti/abc. A path that would leave
// the working directory - through "..", an absolute native path ("/etc/x") or a symbolic
// link that points outside - is refused, so a peer can neither overwrite nor list the
// station's other files. So is a path holding a control character, and a file named as a
// lock (".lck") or a temporary (".ERR"), in any letter case. Files at the top of the working
// directory ("environ", "database") stay within reach, as stations with the same layout
// expect.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace taskora {

// The longest file name a <PUTFILE> may carry (its buffer holds 80 characters with the
// terminating zero).
constexpr size_t kModemFileNameMax = 79;

// The canonical form of a native directory (symbolic links resolved), or the text as it
// stands when it does not exist.
std::string canonicalDirectory(const std::string& nativeDirectory);

// The native path of the file a peer asks to write, inside workDirectory (canonical), or
// empty when it is refused: no name, too long, outside, a lock or temporary name, a symbolic
// link, a directory, or a directory part that does not exist.
std::string confinedFilePath(const std::string& workDirectory, std::string_view peerPath);

// The native directory a peer asks to list, or empty when it is refused or does not exist.
std::string confinedDirectoryPath(const std::string& workDirectory, std::string_view peerPath);

// How this station names a local file (native path) to the peer: relative to
// workDirectory with backslashes when inside it ("viesti\abc"), else the whole path with
// backslashes ("\home\x\abc"); a trailing '.' removed. Latin-1.
std::string peerPathOf(const std::string& workDirectory, const std::string& nativePath);

// The Latin-1 form with backslashes of a native absolute path, as the directory lister
// takes it ("/w/viesti" -> "\w\viesti").
std::string listerPathOf(const std::string& nativePath);

// The regular files of a native directory as native paths, in the lister's order; with
// dropLocked, without lock files, the files they lock and temporaries still being written.
std::vector<std::string> listRegularFiles(const std::string& nativeDirectory, bool dropLocked);

// Writes one line to the error log about a path the peer was refused.
void logRefusedPath(const char* request, std::string_view peerPath);

}  // namespace taskora
