/*
 * Runs the survey and NC functions that need no dialog, found by the name an entry carries.
 * RunSurveyFunction matches the name and calls one of the functions above it. Those that change
 * the shared points or NC program then message the window showing them; saving messages none.
 */
#include "output/survey/survey_functions.h"

#include <cstring>

#include "core/app_context.h"
#include "output/nc/nc_program.h"
#include "output/survey/job_file.h"
#include "output/survey/survey_points.h"
#include "platform/window.h"

namespace taskora {

// The map is told even when readJobFile reports failure; only a null path returns before that.
int ReadSurveyPointsFromTemp(const char* tempfile) {
    if (!tempfile) return -1;
    int count = readJobFile(tempfile);
    NotifySurveyMap();
    return count;
}

int SaveSurveyPointsToTemp(const char* tempfile) {
    if (!tempfile) return 0;
    return writeJobFile(tempfile);
}

void CleanSurveyPoints() {
    ClearSurveyPoints();
    NotifySurveyMap();
}

// Without a live NC window the program is still scaled; only the refresh is skipped.
void ScaleNcProgramBy(double factor) {
    scaleNcProgram(factor);
    WindowHandle window = App().NcWindowHandle;
    if (window == kNoWindow || !IsWindow(window)) return;
    SendMessage(window, kDataChangedMessage);
    DiscardMouseMessages(window);
    BringWindowToTop(window);
}

void CleanNcProgram() {
    ClearNcProgram();
    NotifyNcWindow();
}

int RunSurveyFunction(const char* name, const char* tempfile) {
    if (!name) return -1;
    struct Scaling {
        const char* name;
        double factor;
    };
    static const Scaling kScalings[] = {
        {"multiply254", 2.54}, {"multiply100", 10}, {"divide254", 1 / 2.54}, {"divide100", 0.1}};
    for (const Scaling& s : kScalings)
        if (std::strcmp(name, s.name) == 0) {
            ScaleNcProgramBy(s.factor);
            return 1;
        }
    // A count of 0 is success: a job file that adds no points yields 1, only a negative count
    // yields 0.
    if (std::strcmp(name, "lattatiedottemp") == 0) return ReadSurveyPointsFromTemp(tempfile) >= 0 ? 1 : 0;
    if (std::strcmp(name, "savelattatiedottemp") == 0) return SaveSurveyPointsToTemp(tempfile);
    if (std::strcmp(name, "clean latta") == 0) {
        CleanSurveyPoints();
        return 1;
    }
    if (std::strcmp(name, "cleanNC") == 0) {
        CleanNcProgram();
        return 1;
    }
    return -1;
}

}  // namespace taskora
