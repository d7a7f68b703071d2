// The survey points as other programs take them: CSV for a spreadsheet and an AutoCAD R12
// ASCII drawing (DXF). The tool exports every point; the map exports those it shows.
#pragma once

#include <string>

#include "core/node.h"

namespace taskora {

enum class PointSelection {
    All,    // every point of the list
    Shown,  // the points the last paint of the map drew (marked visible)
};

// A header line and one line a point: number, type, x, y, z, value6, line flag (CR LF).
std::string SurveyPointsCsv(Node* list, PointSelection which = PointSelection::All);

// A POINT and a TEXT (the point number) a point, a LINE to each point whose line flag joins
// it to the point just before it in the list when that one is exported too; a layer a
// point type. Points with a coordinate that is not finite are left out.
std::string SurveyPointsDxf(Node* list, PointSelection which = PointSelection::All);

// Writes text to the file (a Latin-1 path) through a temporary put in place on a clean
// close. Yields 1 when written, else 0 (the file as it was stays).
int WriteExportFile(const char* path, const std::string& text);

}  // namespace taskora
