/*
 * Builds the list of printers on offer and lets the user pick one in a modal dialog.
 * PrinterChoices puts the profile's printers before the system's, and ChoosePrinter shows them as
 * combo box lines in the order it was given. Besides its result code the dialog hands back just
 * the index of the selected line, so lines and choices must stay in the same order.
 */
#include "platform/printer_setup.h"

#include "core/native_path.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "platform/resources.h"

namespace taskora {
namespace {

constexpr int kPrinterCombo = 100;

// Name and port must both agree, because one device may be listed once for each of its ports.
bool samePrinter(const PrinterInfo& a, const PrinterInfo& b) {
    return SameNameIgnoringCase(a.device, b.device) && SameNameIgnoringCase(a.port, b.port);
}

// Fills the combo box when it exists and takes the chosen line on OK. The object is gone
// once the dialog ended, so the choice goes to the caller's variable.
class PrinterSetupDialog : public DialogWindow {
public:
    PrinterSetupDialog(const DialogTemplate& t, std::vector<PrinterInfo> choices, int preselected, int* chosen)
        : DialogWindow(t), m_choices(std::move(choices)), m_preselected(preselected), m_chosen(chosen) {}

    void setupWindow() override {
        DialogWindow::setupWindow();
        auto* combo = dynamic_cast<ComboBox*>(item(kPrinterCombo));
        if (!combo) return;
        std::vector<std::string> lines;
        for (const PrinterInfo& p : m_choices) lines.push_back(PrinterLine(p));
        combo->setItems(lines);
        combo->setSelection(m_preselected);
    }

    bool onCommand(int id) override {
        // The selection is read before the base class handles the command, while the combo box
        // still exists.
        if (id == IDOK)
            if (auto* combo = dynamic_cast<ComboBox*>(item(kPrinterCombo))) *m_chosen = combo->selection();
        return DialogWindow::onCommand(id);
    }

private:
    std::vector<PrinterInfo> m_choices;
    int m_preselected;
    int* m_chosen;
};

}  // namespace

std::vector<PrinterInfo> PrinterChoices() {
    std::vector<PrinterInfo> choices = ProfilePrinters();
    for (const PrinterInfo& system : SystemPrinters()) {
        bool named = false;
        // Here the name alone decides: a system printer is left out even if the profile has that
        // name on another port.
        for (const PrinterInfo& p : choices) named = named || SameNameIgnoringCase(p.device, system.device);
        if (!named) choices.push_back(system);
    }
    return choices;
}

std::string PrinterLine(const PrinterInfo& printer) {
    const std::string on = LoadString(32512);
    return printer.device + (on.empty() ? " on " : on) + printer.port;
}

int ChoosePrinter(WindowHandle owner, PrinterInfo& printer) { return ChoosePrinter(owner, printer, PrinterChoices()); }

int ChoosePrinter(WindowHandle owner, PrinterInfo& printer, const std::vector<PrinterInfo>& choices) {
    const DialogTemplate* t = FindDialogTemplate("PrinterSetup");
    if (!t || choices.empty()) return 0;
    // The first line is preselected when the caller's printer is not among the choices.
    int preselected = 0;
    for (size_t i = 0; i < choices.size(); ++i)
        if (samePrinter(choices[i], printer)) preselected = static_cast<int>(i);
    // Stays -1 when the template has no such combo box; OK then yields 0 as Cancel does.
    int chosen = -1;
    const int result = (new PrinterSetupDialog(*t, choices, preselected, &chosen))->runModal(owner);
    if (result != IDOK || chosen < 0 || chosen >= static_cast<int>(choices.size())) return 0;
    printer = choices[chosen];
    return 1;
}

}  // namespace taskora
