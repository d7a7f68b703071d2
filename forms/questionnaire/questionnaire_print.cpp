/*
 * Prints questionnaire screens, one Shown to a page, by laying each out at the printer's scale and
 * replaying the steps on its device context.
 */
#include "forms/questionnaire/questionnaire_print.h"

#include "forms/questionnaire/screen_painter.h"
#include "platform/dc.h"
#include "shell/shell_hooks.h"

namespace taskora {

namespace {

// Device units per millimetre: 4800 over 200 mm give 24. A device reporting no size yields 0
// instead of a division by zero.
double perMm(DeviceContext& dc, int resolution, int size) {
    const int mm = dc.GetDeviceCaps(size);
    return mm > 0 ? double(dc.GetDeviceCaps(resolution)) / mm : 0;
}

}  // namespace

Scales PageScales(DeviceContext& dc) { return PrinterScales(perMm(dc, HORZRES, HORZSIZE), perMm(dc, VERTRES, VERTSIZE)); }

std::vector<DrawStep> PageSteps(const Questionnaire::Shown& shown, const Scales& scales, const AreaTextWidth& width) {
    std::vector<DrawStep> steps;
    // The confirmation comes last so that it lies over the others; a sub-screen equal to the
    // screen is not drawn twice.
    Atom* screens[] = {shown.screen, shown.sub != shown.screen ? shown.sub : nullptr, shown.top};
    for (Atom* screen : screens) {
        if (!screen) continue;
        std::vector<DrawStep> own = LayOutScreen(screen, scales, width);
        steps.insert(steps.end(), own.begin(), own.end());
    }
    return steps;
}

int PrintScreens(WindowHandle owner, const PrinterInfo& printer, const std::string& title,
                 const std::vector<Questionnaire::Shown>& pages) {
    if (!ShellHooks().printPages || pages.empty()) return 0;
    return ShellHooks().printPages(owner, printer, title, static_cast<int>(pages.size()), [&](DeviceContext& dc, int page) {
        // Pages count from 1, the vector from 0.
        if (page >= 1 && page <= static_cast<int>(pages.size()))
            ReplaySteps(dc, PageSteps(pages[page - 1], PageScales(dc), TextWidthOn(dc)));
    });
}

}  // namespace taskora
