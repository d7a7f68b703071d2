#include "output/output_functions.h"

#include "output/survey/survey_entries.h"

namespace taskora {

void RegisterOutputFunctions() { RegisterSurveyEntries(); }

}  // namespace taskora
