// The per-run error log: one text file per run in the directory "error" of the working
// directory, named by UniqueName with ".txt". Every part of the program appends its
// diagnostic lines and numbered messages to it; it is opened, appended to (append mode,
// so a LF is stored as CR LF) and closed for every line, and never deleted.
#pragma once

#include <string>

namespace taskora {

// Starts this run's log: a fresh unique name in directory (a Latin-1 path; the start-up
// passes "error" of the working directory), created empty. Yields 1, or 0 when the file
// cannot be made (then every append silently does nothing).
int StartErrorLog(const char* directory);

// Uses an existing file (or one about to be made) as the log: tests and the tool. The file
// is created empty when it does not exist. An empty name stops logging.
int UseErrorLog(const std::string& nativePath);

// Native path of the log of this run, empty before StartErrorLog.
const std::string& ErrorLogPath();

// Appends text (up to 32,000 characters; a longer text is not written). Nothing happens
// when there is no log or it cannot be opened.
void AppendToLog(const char* text);
void AppendToLog(const std::string& text);

// Appends text only the first time this run is given it: a fault met again on every timer
// tick is logged once.
void AppendToLogOnce(const std::string& text);

// Appends catalogue message number (its line ends made real) and a CR LF unless the text
// ends in a line end itself.
void AppendMessageToLog(int number);

}  // namespace taskora
