// How a failed assertion shows a map stroke (the survey map and the NC hole map draw both).
#pragma once

#include <ostream>

#include "output/survey/survey_view.h"

namespace taskora {

inline void PrintTo(const MapStroke& stroke, std::ostream* os) {
    *os << (stroke.line ? "line" : "move") << "(" << stroke.to.x << "," << stroke.to.y << ")";
}

}  // namespace taskora
