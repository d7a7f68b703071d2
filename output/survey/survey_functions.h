// The built-in functions of the surveying edition that need no window of their own. The
// dispatcher calls them by the entry's function name; those that open a dialog or a
// window ("lattatiedot", "savelattatiedot", "paint latta", "NCtiedot", "PrintNC",
// "paintNC" ...) stay with the dispatcher and use readJobFile, writeJobFile,
// readDrillFile and writeDrillFile directly.
//
//   "lattatiedottemp"      ReadSurveyPointsFromTemp(entry's "tempfile"), then the
//                          dispatcher opens the map window if the disposition has none
//   "savelattatiedottemp"  SaveSurveyPointsToTemp(entry's "tempfile")
//   "clean latta"          CleanSurveyPoints()
//   "multiply254"          ScaleNcProgramBy(2.54)
//   "multiply100"          ScaleNcProgramBy(10)        (10, as the function always did)
//   "divide254"            ScaleNcProgramBy(1 / 2.54)
//   "divide100"            ScaleNcProgramBy(0.1)
//   "cleanNC"              CleanNcProgram()
//
// Show the hourglass around the two file functions.
#pragma once

namespace taskora {

// Reads the job file tempfile (a Latin-1 path) and appends its points; the map is told.
// Yields the points added, or -1 when the file could not be read (nothing is added; a null
// tempfile, as from an entry without the key, does nothing).
int ReadSurveyPointsFromTemp(const char* tempfile);

// Writes every survey point to tempfile. Yields 1 when written and put in place, else 0.
int SaveSurveyPointsToTemp(const char* tempfile);

// Releases every survey point and tells the map, which then shows "Empty".
void CleanSurveyPoints();

// Multiplies the X and Y words of the NC program by factor, then refreshes the NC window:
// tells it the data changed, drops the mouse messages waiting for it and brings it to the
// top.
void ScaleNcProgramBy(double factor);

// Releases the NC program and tells the NC window.
void CleanNcProgram();

// Runs the function of that name (Latin-1, as the entry spells it) among those above, with
// the entry's "tempfile" value where one is needed. Yields 1 when the name is one of them
// and it succeeded, 0 when it failed, -1 for a name that is not one of them.
int RunSurveyFunction(const char* name, const char* tempfile);

}  // namespace taskora
