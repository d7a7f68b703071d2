// The surveying edition's built-in functions: Geodimeter job files and the point map, NC
// drill files and the hole map.
#pragma once

namespace taskora {

// Enters them in the table of built-in functions; a second call changes nothing.
void RegisterSurveyEntries();

}  // namespace taskora
