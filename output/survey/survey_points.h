// The survey points of AppContext (SurveyPoints): a list of SurveyPoint records in reading
// order, filled from job files and instrument records, and the marker each point type is
// drawn with.
#pragma once

#include <cstdint>

#include "core/memory_manager.h"
#include "core/node.h"
#include "platform/messages.h"

namespace taskora {

// Allocation tags of the survey engine.
enum SurveyTag : MemTag { kTagSurveyPoint = 4401, kTagJobBuffer = 4402 };

// The message that tells the map (and the NC window) that its data changed: refit, repaint.
inline constexpr uint32_t kDataChangedMessage = WM_USER + 6;

// The point after point in the list, or null (also for a node of another type).
inline SurveyPoint* NextSurveyPoint(const SurveyPoint* point) {
    return point ? NodeAs<SurveyPoint>(point->next) : nullptr;
}
inline SurveyPoint* FirstSurveyPoint(Node* list) { return NodeAs<SurveyPoint>(list); }

// Number of points in list.
long CountSurveyPoints(const Node* list);

// Releases every point of AppContext's SurveyPoints; the list becomes empty.
void ClearSurveyPoints();

// Appends list (a chain of points) at the end of AppContext's SurveyPoints.
void AppendSurveyPoints(Node* list);

// Sends kDataChangedMessage to the map window when MapWindowHandle names one.
void NotifySurveyMap();

// One stroke of a marker: a move-to or a line-to, as a pixel offset from the point (y
// downwards). A line-to does not light its end pixel.
struct MarkerStroke {
    bool line;  // false: move-to
    int8_t dx;
    int8_t dy;
};
struct Marker {
    int count;
    MarkerStroke strokes[6];
};

// The marker of pointType, taken as unsigned 16 bits modulo 11: 22 draws marker 0, 40
// marker 7, 100 marker 1, -1 (65535) marker 8.
int MarkerIndex(int16_t pointType);
const Marker& MarkerOf(int16_t pointType);

}  // namespace taskora
