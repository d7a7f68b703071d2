// The one mapping between the paths definition files and peer stations write and the
// paths of this machine.
//
// Definition files, message files and peers write paths the DOS way, in Latin-1:
// "data\asiakas\käyttäjät.txt", "A:\viesti\x.msg", "C:\taskora\environ". Inside the
// program every path handed to the file layer is such a Latin-1 text; only this file turns
// it into a native path:
//   - a backslash becomes '/';
//   - drive A: (or a:) becomes the floppy directory, a mount point for a floppy or USB stick
//     set from the profile at start-up ("A:\x" and "A:x" are both <floppy>/x);
//   - any other drive letter stands for the root: "C:\taskora\environ" is
//     "/taskora/environ", and "D:x" is "/x";
//   - a path without a drive stays relative (to the process's working directory);
//   - Latin-1 characters become UTF-8, as the Linux desktop shows file names.
// Resolving a path also finds existing files and directories whose names differ only in
// letter case, component by component, so that an installation copied from Windows (with
// "DATA\Asiakas.TXT" on disk) works as it is. A name holding a character beyond Latin-1
// matches only itself.
//
// All this is for names that come from definition files, message files and peers. A path
// given on the command line or chosen in a file dialog is native and is used as it stands
// (OpenNativeFile): never mapped, never matched by case.
#pragma once

#include <string>
#include <string_view>

namespace taskora {

// The directory drive A: stands for. Default "/media/floppy"; the start-up sets it from
// the profile. An empty text restores the default.
void SetFloppyDirectory(std::string_view nativeDirectory);
const std::string& FloppyDirectory();

// The native form of a Latin-1 path, by text alone (the disk is not consulted).
std::string NativePath(std::string_view latin1Path);

// The native form of a Latin-1 path with every leading component that exists on disk
// spelled as it is on disk (exact name first, otherwise the one name of that directory
// that matches without regard to letter case, Latin-1 letters included; names with
// characters beyond Latin-1 match exactly or not at all). Components from
// the first one that does not exist on disk on are kept as NativePath gives them, so the result
// also names a file that is about to be created.
std::string ResolvePath(std::string_view latin1Path);

// The same for a path that is already native (UTF-8, slashes).
std::string ResolveNativePath(std::string_view nativePath);

// A native name or path back in the program's Latin-1 (for directory listings). Slashes
// stay slashes; characters beyond Latin-1 become '?'.
std::string LatinPath(std::string_view nativePath);

// 1 when two Latin-1 names are equal without regard to letter case (A-Z and the Latin-1
// capitals À-Þ fold to their small letters), else 0.
int SameNameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace taskora
