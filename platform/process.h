// Programs the program starts: run from an argument vector, with no shell to read the
// arguments (a file name or a login with blanks, quotes or ';' stays one argument), the
// standard input read from a file, and the end reported on the message loop's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/window_handle.h"

namespace taskora {

struct ProgramStart {
    // Native strings. The first is the program: a path, or a name looked up on PATH.
    std::vector<std::string> arguments;
    // Read as the program's standard input; empty: nothing (an empty input).
    std::string inputFile;
};

// How a program ended: its exit code (0 ... 255), or 128 + the number of the signal that
// ended it, as a shell reports it.
using ProgramEnded = std::function<void(int exitStatus)>;

// Starts the program and returns at once; it runs in a session of its own, its output goes
// nowhere and it inherits no open file but its input. When it ends, whenEnded is called
// from the message loop (on the loop's thread, as a message would be). Returns the process
// id, or 0 when it could not be started: no arguments, no such program, an input file
// that cannot be read (whenEnded is not called then).
[[nodiscard]] int StartProgram(const ProgramStart& start, ProgramEnded whenEnded = {});
// The same, with the end posted to notify as message: wParam the exit status, lParam the
// process id (nothing is posted when notify has gone by then).
[[nodiscard]] int StartProgram(const ProgramStart& start, WindowHandle notify, uint32_t message);

}  // namespace taskora
