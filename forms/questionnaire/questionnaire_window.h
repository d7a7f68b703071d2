// The pen questionnaire's window: full screen, white, a patient taps through the screens
// of the group "näyttö" with a pen or a finger (taps arrive as clicks). It replays what
// the questionnaire logic yields, prints screens, moves message files to and from the
// floppy, and holds the window open while a finished questionnaire waits to be sent.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "forms/questionnaire/questionnaire.h"
#include "platform/menu.h"
#include "platform/printer.h"
#include "platform/window.h"

namespace taskora {

// Commands of its menu (menu resource "2").
enum QuestionnaireCommand : int {
    kCmdQuestionnairePrint = 101,
    kCmdQuestionnairePrinterSetup = 102,
    kCmdToFloppy = 104,
    kCmdFromFloppy = 105,
};

inline constexpr const char* kQuestionnairePrintTitle = "Pemako Oy Printout";
inline constexpr const char* kQuestionnaireMenuPrintTitle = "Ulmarik Oy Test";

class QuestionnaireWindow : public Window {
public:
    QuestionnaireWindow();

    void paint(DeviceContext& dc, const Rect& invalid) override;
    void setupWindow() override;
    // Asks before answers that could not be sent are given up.
    bool canClose() override;

    Questionnaire& logic() { return m_logic; }
    // The scales of the last paint.
    const Scales& scales() const { return m_scales; }
    // The printer chosen in the set-up (empty: the current one).
    const PrinterInfo& printer() const { return m_printer; }

private:
    bool onMouseDown(MouseButton button, Point at, MouseKeys keys) override;
    bool onDoubleClick(MouseButton button, Point at, MouseKeys keys) override;
    bool onKeyDown(uint32_t key) override;
    bool onCommand(int id) override;
    bool onDestroy() override;

    void tap(Point at);
    void redrawArea(DeviceContext& dc, AreaKind kind, Atom* area);
    void restart();
    Scales measureScales(DeviceContext& dc);
    // Prints the screens on display as one job.
    void printShown(const char* title);
    void printPaperSet();
    void printerSetup();
    void moveFiles(const char* source, const char* target);
    void showMemoryReport();
    WindowHandle frame() const;

    Questionnaire m_logic;
    Scales m_scales;
    PrinterInfo m_printer;
    bool m_setFrameMenu = false;
    Menu m_frameMenu;  // the frame's own menu bar, given back when the window goes
};

// Opens the questionnaire in frame, maximised, at a fresh start: ("startup", "startup") up
// and no answers. Yields its handle, or kNoWindow.
WindowHandle OpenQuestionnaire(WindowHandle frame);

// The answers as the window sends them: to the running application's "korppuosoite" into
// "viesti". Nothing is sent without that recipient (logged once a run). 1 when in place.
int SendQuestionnaireAnswers(Node* answers);

}  // namespace taskora
