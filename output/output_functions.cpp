#include "output/output_functions.h"

#include "output/pictures/picture_hooks.h"
#include "output/survey/survey_entries.h"

namespace taskora {

void RegisterOutputFunctions() {
    RegisterSurveyEntries();
    RegisterPictureHooks();
}

}  // namespace taskora
