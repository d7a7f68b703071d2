// Reading the shared directories that workstations drop message files into.
//
// A writer holds name.lck while it writes name.ERR and renames that into name when it is
// complete, so a reader takes a file only when it has no lock beside it and never takes a
// temporary (a name ending in ".ERR", whatever its letter case). Paths are Latin-1, as definition files and peers
// write them ("viesti", "a:", "\\palvelin\viesti").
#pragma once

#include <cstdint>

namespace taskora {

struct Node;

// Allocation tag of the entries the directory lister makes.
enum MessageFileTag : uint16_t { kTagFileListEntry = 5101 };

// Appends one FileListEntry (its text the Latin-1 path: directory, a backslash, the name)
// per regular file of directory to list, in the order the file system gives them, and
// yields the list's head. A directory that begins with a backslash or has a colon as its
// second character is used as it stands, any other is relative to the working directory;
// trailing backslashes are removed. Names beginning with a point and subdirectories are
// skipped; an unreadable directory adds nothing.
[[nodiscard]] Node* ListDirectory(Node* list, const char* directory);

// Removes from list every lock file (a path ending in ".lck", in any letter case) together
// with the file it locks, and every temporary still being written (a path ending in ".ERR",
// in any letter case: "x.err" is one too).
// Removed entries are released; the others keep their order. Yields the new head.
[[nodiscard]] Node* DropLockedFiles(Node* list);

// 1 when path is the temporary of a file still being written (it ends in ".ERR" in any letter
// case), which no reader of a shared directory may take.
int IsTemporaryPath(const char* path);

// ListDirectory followed by DropLockedFiles: the files of directory that may be read now.
[[nodiscard]] Node* ListReadableFiles(const char* directory);

// The Latin-1 path a FileListEntry holds, or null for any other node.
const char* EntryPath(const Node* entry);

// Releases a list made by the functions above; yields null.
Node* ReleaseFileList(Node* list);

// Reads every readable file of directory into the main tree (origin 0), scrambled when
// scrambled is 1 (the caller passes whether the running application's setting 25 is
// "TRUE"). The files are not deleted. Yields the number of files read whole.
int LoadDirectory(const char* directory, int scrambled);

}  // namespace taskora
