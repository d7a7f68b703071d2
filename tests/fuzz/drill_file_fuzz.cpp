// Drill files from anywhere: parsing must stay inside the text, and whatever it builds must
// walk, scale and lay out without fault.
#include <cstddef>
#include <cstdint>

#include "core/app_context.h"
#include "core/node.h"
#include "output/nc/drill_file.h"
#include "output/nc/nc_program.h"
#include "output/nc/nc_view.h"

using namespace taskora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int kNotations[] = {kDrillMetric, kDrillInch4, kDrillInch5, kDrillInch6};
    int notation = size ? kNotations[data[0] % 4] : kDrillMetric;
    NcProgramBuilder builder;
    // Not terminated: the parser must keep to the length it is given.
    ParseDrillText(builder, reinterpret_cast<const char*>(data), size, notation);
    App().NcProgram = builder.program();
    scaleNcProgram(2.54);
    NcView view;
    view.mode = size && (data[0] & 4) ? 4 : 1;
    refitNcView(view, App().NcProgram);
    measureNcPlate(view, App().NcProgram);
    layoutNcProgram(view, App().NcProgram, 640, 480);
    char info[256];
    FormatNcInfoText(info, sizeof info, view, {320, 240}, 480);
    ClearNcProgram();
    return 0;
}
