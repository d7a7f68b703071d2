/*
 * Keeps the application's survey points as one linked chain and holds the marker shapes for them.
 * Appending and clearing do not message the map, so the caller follows a change with
 * NotifySurveyMap.
 */
#include "output/survey/survey_points.h"

#include "core/app_context.h"
#include "platform/window.h"

namespace taskora {

namespace {

constexpr MarkerStroke M(int dx, int dy) { return {false, int8_t(dx), int8_t(dy)}; }
constexpr MarkerStroke L(int dx, int dy) { return {true, int8_t(dx), int8_t(dy)}; }

// A line-to leaves its end pixel dark, so open strokes run one pixel farther: from -2 to 3 lights
// -2 to 2. The 11 must match the divisor in MarkerIndex.
constexpr Marker kMarkers[11] = {
    {5, {M(-2, -2), L(2, -2), L(2, 2), L(-2, 2), L(-2, -2)}},             // square
    {5, {M(-2, 0), L(0, -2), L(2, 0), L(0, 2), L(-2, 0)}},                // diamond
    {4, {M(-2, -2), L(3, 3), M(2, -2), L(-3, 3)}},                        // cross
    {5, {M(-2, -2), L(2, 2), L(-2, 2), L(2, -2), L(-2, -2)}},             // bow tie
    {4, {M(-2, -2), L(2, -2), L(0, 2), L(-2, -2)}},                       // triangle down
    {6, {M(-2, -2), L(-2, 3), M(0, -2), L(0, 3), M(2, -2), L(2, 3)}},     // vertical bars
    {6, {M(-2, -2), L(3, -2), M(-2, 0), L(3, 0), M(-2, 2), L(3, 2)}},     // horizontal bars
    {4, {M(0, -2), L(2, 2), L(-2, 2), L(0, -2)}},                         // triangle up
    {6, {M(0, -2), L(3, 1), M(2, -2), L(-3, 3), M(-2, 0), L(1, 3)}},
    {6, {M(-2, -2), L(3, 3), M(0, -2), L(-3, 1), M(2, 0), L(-1, 3)}},
    {4, {M(-2, 0), L(3, 0), M(0, -2), L(0, 3)}},                          // plus
};

Node* lastNode(Node* list) {
    while (list && list->next) list = list->next;
    return list;
}

}  // namespace

long CountSurveyPoints(const Node* list) {
    long count = 0;
    for (; list; list = list->next)
        if (list->type == kTypeSurveyPoint) ++count;
    return count;
}

void ClearSurveyPoints() { App().SurveyPoints = ReleaseChain(App().SurveyPoints); }

// Links the chain in without copying it, so ClearSurveyPoints later releases it with the rest.
// Appending a chain that is already in the list would close it into a loop.
void AppendSurveyPoints(Node* list) {
    if (!list) return;
    if (Node* last = lastNode(App().SurveyPoints))
        last->next = list;
    else
        App().SurveyPoints = list;
}

void NotifySurveyMap() {
    WindowHandle map = App().MapWindowHandle;
    if (map != kNoWindow && IsWindow(map)) SendMessage(map, kDataChangedMessage);
}

// The unsigned step keeps the remainder in 0 ... 10; a negative type would otherwise give a
// negative index.
int MarkerIndex(int16_t pointType) { return int(uint16_t(pointType) % 11); }

const Marker& MarkerOf(int16_t pointType) { return kMarkers[MarkerIndex(pointType)]; }

}  // namespace taskora
