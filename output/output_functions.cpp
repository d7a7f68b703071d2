#include "output/output_functions.h"

#include "output/link/comm_window.h"
#include "output/survey/map_window.h"
#include "output/survey/survey_entries.h"

namespace taskora {

void RegisterOutputFunctions() {
    RegisterSurveyEntries();
    RegisterCommWindow();
    RegisterMapWindow();
}

}  // namespace taskora
