// NC drill files (*.drl): lines of letter-number words, in metric or one of three inch
// notations, read into AppContext's NcProgram and written back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/node.h"
#include "output/nc/nc_program.h"

namespace taskora {

// How the values of X and Y words are converted while reading (to millimetres).
enum DrillNotation : int {
    kDrillMetric = 0,  // "NCtiedot": as written
    kDrillInch4 = 4,   // "NCInchtiedot4": x 2.54
    kDrillInch5 = 5,   // "NCInchtiedot25": by the count of leading digits, then x 2.54
    kDrillInch6 = 6,   // "NCInchtiedot6": x 0.1 x 2.54
};

// The X or Y value as the notation converts it; digits is the count of digits at the
// start of the number as written (0 when it starts with '-').
double ConvertDrillCoordinate(double value, int digits, int notation);

// Parses drill text into blocks appended through builder. A line feed ends a block;
// characters below '%' separate words; '%' is a word of its own; '(' starts a comment up
// to ')' (dropped) or the end of the text; ',' a text word up to the next character below
// '!'; a capital letter a word whose value is the first number after it. Words of the
// letters A C D F G M R T X Y are kept, other letters dropped. Yields the line feeds met.
long ParseDrillText(NcProgramBuilder& builder, const char* text, size_t length, int notation);

// Releases the present program, then reads the file (a Latin-1 path) into NcProgram: a
// file below 64,000 bytes whole, a longer one in pieces of 64,000 bytes cut after their
// last line feed (a piece without any is cut before its last word when that word reaches
// the piece's end, and parsed as one block). Yields the line feeds
// met, or -1 when the file could not be opened, sized or read to its end, or is beyond the
// 4 GiB the pieces are found by (the program is then empty).
long readDrillFile(const char* path, int notation);
// The same for a native path used as it stands (the command line, a file dialog).
long readDrillFileNative(const std::string& path, int notation);

// Writes NcProgram block by block, each ended by CR LF: comments "(text)", text words
// ",text", '%' as "%", G, M and T with at least two digits, other words without decimals.
// Through a temporary that replaces the file on a clean close; yields 1 when it was
// written and put in place, else 0.
int writeDrillFile(const char* path);
int writeDrillFileNative(const std::string& path);

}  // namespace taskora
