// Moving message files between a station's "viesti" directory and a floppy (drive A:, a
// mount point for a floppy or USB stick) for stations that share no network.
//
// The dispatcher's "korppuluku" asks "Onko korppu kynämikrolta A: asemassa!" (caption
// "Viestit korpulta") and then calls MoveFiles("a:", "viesti"); the questionnaire screens
// move from "viesti" to "a:" and back. The hourglass is the caller's: wrap the call in the
// platform's cursor scope.
#pragma once

namespace taskora {

// Moves every readable file of source (see ListReadableFiles) into target under a fresh
// unique name, taking the target name's lock ("korppukirjoitus") and the source's lock
// ("korppuluku") while it copies. The source is deleted only when the copy is in place
// with the same size; otherwise the source stays and the copy keeps its lock, so that no
// reader takes it. Yields the number of files moved.
int MoveFiles(const char* source, const char* target);

// Test hook: called after each piece MoveFiles copies, with the Latin-1 path of the
// source file, so a test can change the file in the middle of a copy. Null turns it off.
using MovePieceHook = void (*)(const char* sourcePath);
void SetMovePieceHook(MovePieceHook hook);

}  // namespace taskora
