// The program's start and end: the environment (AppContext, working directory, error log,
// ports, the definition tree), the start-up logo, installer mode, the working directories,
// the single running copy, the timer, the frame's message loop, and shutdown.
#pragma once

#include <cstdint>

namespace taskora {

// The environment steps of the start: AppContext cleared with the instance handle, the
// random generator seeded, WorkDir captured, this run's error log started, the ports
// probed, and the tree built from "database" or else from the environ beside the program
// (origin 0) and the working directory's (origin 1), both scrambled. Yields 1, or 0 when
// the working directory is longer than 511 characters (the start must stop: a cut path
// would name another directory).
int InitEnvironment(uint16_t instance);

// Opens COM1 ... COM8 briefly; a port that is there but fails is logged with messages
// 1011-1018. Yields the number of ports that opened.
int ProbeCommPorts();

// "data", "doc", "error", "viesti", "asiakas", "backup", "message" and "batch" in the
// working directory; failures are ignored.
void MakeWorkingDirectories();

// Before the application runs: the working directories and, when "error" was only made now,
// this run's error log; nothing on drive A:.
void PrepareWorkingDirectory();

// Frees the AppContext buffers (the last step of every way out).
void FreeEnvironment();

// The whole program: platform, environment, installer mode or the application with its
// timer and frame; yields the exit status.
int RunTaskora(int argc, char** argv);

// The program's window-less timer with TIMERPROC; when none can be made the user is asked
// to retry or cancel. Yields the timer id, 0 after Cancel.
uintptr_t CreateProgramTimer(uint32_t periodMs);

// The timer id of this run (0 when none).
uintptr_t ProgramTimer();

}  // namespace taskora
