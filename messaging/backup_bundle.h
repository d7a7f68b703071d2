// Backup bundles: every file of a data directory packed into one file of the directory
// "backup", named b + the time in seconds since 1970 in seven base-36 digits.
//
// Reading bundles back is messaging/bundle_reader.h.
//
// A bundle is one record per file, nothing before the first or after the last:
//   0  16-bit  record header length: name length + 11
//   2  16-bit  record kind: 1
//   4  32-bit  file size in bytes (-1 never written: a file whose size cannot be read is
//              left out)
//   8  16-bit  name length + 1
//  10          the file's name without its directory, terminated by a zero
//  then exactly file size bytes of the file. Numbers are little-endian.
//
// The dispatcher's "varmuuskopio" and "ikonisoi" bundle "asiakas", "varmuuskopio
// myyntitilaus" and "ikonisoi myyntitilaus" bundle "myyntitilaus", "varmuuskopio
// varattusana" and "ikonisoi varattusana" bundle "varattusana", each into "backup" after
// the question "Haluatko tehdä nyt varmuuskopion!" (caption "Varmuuskopio"); the hourglass
// is the caller's (the platform's cursor scope).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "messaging/bundle_reader.h"

namespace taskora {

// "b" + seven base-36 digits of time ("0123456789abcdefghijklmnopqrstuvwxyz", most
// significant first, padded with 0). Times past seven digits keep their low digits.
std::string BundleName(uint64_t time);

// Packs every regular file of source (temporaries still being written, ".ERR", are left
// out) into a new bundle in target. When a bundle of this second's name exists the time is
// counted up until the name is free, so no earlier backup is replaced. Yields 1 when the
// bundle is in place, else 0. bundlePath, when given, receives its Latin-1 path.
int BundleDirectory(const char* source, const char* target, std::string* bundlePath = nullptr);

// Test hook: called for each file after its size was read and before its bytes are
// copied, with the file's Latin-1 path, so a test can change the file in between. Null
// turns it off.
using BundleFileHook = void (*)(const char* path);
void SetBundleFileHook(BundleFileHook hook);

}  // namespace taskora
