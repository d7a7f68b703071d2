/*
 * Builds the whole export as text in memory by walking the point list once, then writes it out in
 * a separate step. CSV and DXF share the number format and the selection test, which for Shown
 * reads each point's visible mark, so the marks must be set before the text is built.
 */
#include "output/survey/point_export.h"

#include <charconv>
#include <cmath>

#include "core/file_layer.h"
#include "output/survey/survey_points.h"

namespace taskora {

namespace {

// The shortest text that reads back as the same double.
std::string numberText(double value) {
    // The longest such text of a double has 24 characters, so the buffer cannot run out. The
    // decimal sign is a point in any locale, which keeps it apart from the CSV commas.
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

bool selected(const SurveyPoint* p, PointSelection which) { return which == PointSelection::All || p->visible; }

// One group code and its value, as the lines of an ASCII drawing file.
void group(std::string& out, int code, const std::string& value) {
    out += std::to_string(code) + "\r\n" + value + "\r\n";
}

// Base 10 writes codes 10, 20 and 30, a position or the start of a line; base 11 writes 11, 21 and
// 31, the line's end.
void point3(std::string& out, int codeBase, const SurveyPoint* p) {
    // The map's horizontal axis is y (label 38, easting) and its vertical x (37, northing).
    group(out, codeBase, numberText(p->y));
    group(out, codeBase + 10, numberText(p->x));
    group(out, codeBase + 20, numberText(p->z));
}

std::string layerOf(const SurveyPoint* p) { return "TYPE_" + std::to_string(p->pointType); }

bool finitePoint(const SurveyPoint* p) { return std::isfinite(p->x) && std::isfinite(p->y) && std::isfinite(p->z); }

}  // namespace

// Points with infinite or NaN values stay in, unlike in the drawing, and x comes before y here. An
// empty list gives the header alone.
std::string SurveyPointsCsv(Node* list, PointSelection which) {
    std::string out = "point number,point type,x,y,z,value6,line flag\r\n";
    for (SurveyPoint* p = FirstSurveyPoint(list); p; p = NextSurveyPoint(p))
        if (selected(p, which))
            out += std::to_string(p->pointNumber) + "," + std::to_string(p->pointType) + "," + numberText(p->x) + "," +
                   numberText(p->y) + "," + numberText(p->z) + "," + numberText(p->value6) + "," +
                   std::to_string(p->lineFlag) + "\r\n";
    return out;
}

std::string SurveyPointsDxf(Node* list, PointSelection which) {
    std::string out;
    group(out, 0, "SECTION");
    group(out, 2, "HEADER");
    group(out, 9, "$ACADVER");
    group(out, 1, "AC1009");
    group(out, 0, "ENDSEC");
    group(out, 0, "SECTION");
    group(out, 2, "ENTITIES");
    // Accepts null because the first point has no predecessor.
    auto exported = [which](const SurveyPoint* p) { return p && finitePoint(p) && selected(p, which); };
    const SurveyPoint* previous = nullptr;
    // The predecessor advances past skipped points too. With A, B, C in the list and B left out, a
    // flagged C gets no line rather than one from A.
    for (SurveyPoint* p = FirstSurveyPoint(list); p; previous = p, p = NextSurveyPoint(p)) {
        if (!exported(p)) continue;
        if (p->lineFlag != 0 && exported(previous)) {
            group(out, 0, "LINE");
            group(out, 8, layerOf(p));
            point3(out, 10, previous);
            point3(out, 11, p);
        }
        group(out, 0, "POINT");
        group(out, 8, layerOf(p));
        point3(out, 10, p);
        group(out, 0, "TEXT");
        group(out, 8, layerOf(p));
        point3(out, 10, p);
        // Group 40 is the text height, in drawing units.
        group(out, 40, "0.5");
        group(out, 1, std::to_string(p->pointNumber));
    }
    group(out, 0, "ENDSEC");
    group(out, 0, "EOF");
    return out;
}

int WriteExportFile(const char* path, const std::string& text) {
    if (!path) return 0;
    FileHandle* file = OpenFile(path, kModeReplace, 4096);
    if (!file) return 0;
    WriteFile(file, text.data(), uint32_t(text.size()));
    // The result is the close's, since the temporary replaces the file only then.
    return CloseFileChecked(file);
}

}  // namespace taskora
