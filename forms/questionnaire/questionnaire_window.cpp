/*
 * Turns pen, key and menu input into calls on the questionnaire logic, and draws, prints or sends
 * what the logic hands back. Set-up measures the scales and adds this window's menu to the frame's
 * bar, and destruction takes that menu off again. Painting measures the scales anew and stores
 * them, and a tap is judged by the stored ones, so hit testing matches what the patient sees. A
 * tap draws its effects straight onto the window and asks for a full repaint when the logic wants
 * one. Printing goes through the same logic and the printer chosen in the set-up.
 */
#include "forms/questionnaire/questionnaire_window.h"

#include <string>

#include "core/error_log.h"
#include "core/latin1.h"
#include "core/memory_manager.h"
#include "core/message_catalogue.h"
#include "core/node.h"
#include "core/tree_edits.h"
#include "core/tree_queries.h"
#include "forms/questionnaire/questionnaire_print.h"
#include "forms/questionnaire/screen_painter.h"
#include "platform/cursor.h"
#include "platform/dc.h"
#include "platform/message_box.h"
#include "platform/system.h"
#include "shell/settings.h"
#include "shell/shell_hooks.h"

namespace taskora {

namespace {

WindowClass questionnaireClass() {
    WindowClass c;
    c.name = "OWLWindow31";
    c.style = CS_DBLCLKS;
    c.icon = "ICON_9";
    c.cursor = "CURSOR_1";
    c.background = kWhite;
    return c;
}

Questionnaire::Seams windowSeams() {
    Questionnaire::Seams seams;
    seams.send = &SendQuestionnaireAnswers;
    return seams;
}

}  // namespace

// The recipient is looked up again at each call, so a setting filled in while the window is open
// counts for the next attempt. A missing recipient, an empty one and an absent sending hook all
// give 0, which callers must read as not sent.
int SendQuestionnaireAnswers(Node* answers) {
    const char* recipient = ValueIn(RunningApplication(false), "korppuosoite");
    if (!recipient || !*recipient) {
        AppendToLogOnce(L1("kysely: asetus korppuosoite puuttuu, joten vastauksia ei lähetetä kenellekään; "
                           "ne odottavat kynämikrolla\r\n"));
        return 0;
    }
    if (!ShellHooks().sendAnswers) return 0;
    return ShellHooks().sendAnswers(answers, recipient, "viesti");
}

QuestionnaireWindow::QuestionnaireWindow() : Window(questionnaireClass()), m_logic(windowSeams()) {}

// Climbs the parent links to the outermost window, so the menu and the close message reach the top
// frame even when this window is nested deeper. Without a parent the result is kNoWindow, which
// callers have to check.
WindowHandle QuestionnaireWindow::frame() const {
    Window* w = parent();
    while (w && w->parent()) w = w->parent();
    return w ? w->hwnd() : kNoWindow;
}

void QuestionnaireWindow::setupWindow() {
    m_logic.setOwner(hwnd());
    if (auto dc = GetDC(hwnd())) m_scales = measureScales(*dc);
    // The window's commands join the frame's menu bar while it is up.
    const WindowHandle f = frame();
    // With no frame or no menu resource the bar stays as it is, and m_setFrameMenu stays false, so
    // onDestroy has nothing to give back.
    const std::unique_ptr<Menu> own = LoadMenu("2");
    if (!f || !own) return;
    // The bar is remembered before the new items are appended to a second Menu, since onDestroy
    // puts back exactly what is kept here.
    m_frameMenu = GetMenu(f);
    Menu bar = m_frameMenu;
    for (const MenuItem& item : own->items()) bar.items().push_back(item);
    m_setFrameMenu = SetMenu(f, bar) == 1;
}

// The frame may already be gone when this window is destroyed, hence the IsWindow test. Clearing
// the flag keeps a second call from setting the menu again.
bool QuestionnaireWindow::onDestroy() {
    if (m_setFrameMenu && IsWindow(frame())) SetMenu(frame(), m_frameMenu);
    m_setFrameMenu = false;
    return false;
}

// Tries once more to send whatever is waiting and asks only if something is still left. "No" is
// the default button, and any answer but "Yes" keeps the window open, so a stray Enter loses no
// answers.
bool QuestionnaireWindow::canClose() {
    if (m_logic.unsentCount() == 0 || m_logic.sendUnsent() == 0) return true;
    const std::string text = L1("Valmiita kyselyjä on ") + std::to_string(m_logic.unsentCount()) +
                             L1(" lähettämättä, koska hakemistoon viesti ei voitu kirjoittaa tai "
                                "korppuosoite puuttuu.\r\nSuljetaanko kysely silti? Vastaukset katoavat.");
    if (MessageBox(hwnd(), text, "Kysely", MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) return false;
    m_logic.dropUnsent();
    return true;
}

// The text scale comes from the screen's physical height, not from the window: 1080 pixel rows
// over 270 mm give 4 pixels per millimetre. The cast to double keeps the fraction, and 2.5 stands
// in when the device reports no height.
Scales QuestionnaireWindow::measureScales(DeviceContext& dc) {
    const Rect client = GetClientRect(hwnd());
    const int size = dc.GetDeviceCaps(VERTSIZE);
    const double perMm = size > 0 ? double(dc.GetDeviceCaps(VERTRES)) / size : 2.5;
    return DisplayScales({client.width(), client.height()}, perMm);
}

void QuestionnaireWindow::paint(DeviceContext& dc, const Rect&) {
    m_scales = measureScales(dc);
    const Questionnaire::Shown shown = m_logic.show();
    const AreaTextWidth width = TextWidthOn(dc);
    const ScaleMarkOf marks = [this](Atom* scale) { return m_logic.scaleMark(scale); };
    // Drawn in this order, so the later screens lie over the earlier ones. A sub-screen that is
    // the screen itself is left out rather than drawn twice, and null entries are skipped.
    Atom* drawn[] = {shown.screen, shown.sub != shown.screen ? shown.sub : nullptr, shown.top};
    for (Atom* screen : drawn)
        if (screen) ReplaySteps(dc, LayOutScreen(screen, m_scales, width, marks));
}

void QuestionnaireWindow::redrawArea(DeviceContext& dc, AreaKind kind, Atom* area) {
    std::vector<DrawStep> steps;
    // A new DrawStep is a white fill by default, so the rectangle alone is enough to wipe the old
    // content before the area is drawn again.
    DrawStep clear;
    clear.rect = AreaRect(area, m_scales);
    steps.push_back(clear);
    const std::vector<DrawStep> own =
        LayOutArea(kind, area, m_scales, TextWidthOn(dc), kind == AreaKind::kScale ? m_logic.scaleMark(area) : std::nullopt);
    steps.insert(steps.end(), own.begin(), own.end());
    ReplaySteps(dc, steps);
}

// The order of drawing matters: redrawn areas begin with a white fill, so marks must follow them
// or be wiped out, and the screen laid over everything comes last. On close the method returns at
// once, without drawing on a window that is on its way out.
void QuestionnaireWindow::tap(Point at) {
    const TapEffects fx = m_logic.tap(at, m_scales);
    if (fx.close) {
        CloseWindow(hwnd());
        return;
    }
    if (auto dc = GetDC(hwnd())) {
        for (const TapEffects::Redraw& r : fx.redraw) redrawArea(*dc, r.kind, r.area);
        const AreaTextWidth width = TextWidthOn(*dc);
        std::vector<DrawStep> marks;
        for (const TapEffects::Mark& m : fx.marks) marks.push_back(MarkStep(m.text, m.at, m.textHeight, width));
        ReplaySteps(*dc, marks);
        if (fx.drawOver) {
            const ScaleMarkOf scaleMarks = [this](Atom* scale) { return m_logic.scaleMark(scale); };
            ReplaySteps(*dc, LayOutScreen(fx.drawOver, m_scales, width, scaleMarks));
        }
    }
    if (fx.repaint) InvalidateRect(hwnd());
}

bool QuestionnaireWindow::onMouseDown(MouseButton button, Point at, MouseKeys) {
    if (button == MouseButton::Middle) return false;
    tap(at);
    return true;
}

// The second press of a double tap is a tap of its own.
bool QuestionnaireWindow::onDoubleClick(MouseButton button, Point at, MouseKeys) {
    if (button == MouseButton::Middle) return false;
    tap(at);
    return true;
}

// A new patient starts afresh: answers left by the one before are kept only when the staff
// says so (a correction by the same patient), never sent under the next one's code.
void QuestionnaireWindow::restart() {
    // "No" is the default here too, so answers are thrown away only on a clear "Yes". The logic
    // restarts in either case.
    if (m_logic.hasAnswers()) {
        const int answer = MessageBox(hwnd(),
                                      L1("Edellisen vastaajan vastaukset ovat vielä lähettämättä.\r\n"
                                         "Poistetaanko ne? (Ei: sama vastaaja jatkaa ja korjaa vastauksiaan.)"),
                                      "Kysely", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
        if (answer == IDYES) m_logic.discardAnswers();
    }
    m_logic.restart();
    InvalidateRect(hwnd());
}

bool QuestionnaireWindow::onKeyDown(uint32_t key) {
    switch (key) {
    case VK_ESCAPE:
        // Escape closes the whole frame, not just this window. The message is posted, so this key
        // handler returns before the frame acts on it.
        if (const WindowHandle f = frame()) PostMessage(f, WM_CLOSE);
        else CloseWindow(hwnd());
        return true;
    case VK_RETURN:
    case VK_SPACE: restart(); return true;
    case VK_F5:
        // Printing the paper set overwrites the logic's queue of screens, so the restart must come
        // after it to bring back a fresh start.
        printPaperSet();
        restart();
        return true;
    case VK_F7: printShown(kQuestionnairePrintTitle); return true;
    case VK_F8: printerSetup(); return true;
    case VK_F11: moveFiles("a:", "viesti"); return true;
    case VK_F12: moveFiles("viesti", "a:"); return true;
    case VK_SUBTRACT: showMemoryReport(); return true;
    default: return false;
    }
}

bool QuestionnaireWindow::onCommand(int id) {
    switch (id) {
    case kCmdQuestionnairePrint: printShown(kQuestionnaireMenuPrintTitle); return true;
    case kCmdQuestionnairePrinterSetup: printerSetup(); return true;
    case kCmdToFloppy: moveFiles("viesti", "a:"); return true;
    case kCmdFromFloppy: moveFiles("a:", "viesti"); return true;
    default: return false;
    }
}

void QuestionnaireWindow::moveFiles(const char* source, const char* target) {
    // Tested before the hourglass goes up, so nothing flickers when no hook is set.
    if (!ShellHooks().moveMessageFiles) return;
    HourglassCursor wait;
    ShellHooks().moveMessageFiles(source, target);
}

void QuestionnaireWindow::showMemoryReport() {
    for (const std::string& line : MemoryReportLines(MessageText(1004).c_str(), MessageText(1005).c_str()))
        MessageBox(hwnd(), line, kMemoryReportTitle, MB_OK);
}

void QuestionnaireWindow::printShown(const char* title) {
    PrintScreens(hwnd(), m_printer, title, {m_logic.show(false)});
}

// The paper set goes as the pages of one job, so that a PDF file holds every screen.
void QuestionnaireWindow::printPaperSet() {
    Mole* set = TopGroup("paperituloste");
    Node* first = set ? AtomsOf(set) : nullptr;
    Atom* block = first ? NodeAs<Atom>(first) : nullptr;
    std::vector<Questionnaire::Shown> pages;
    for (Node* child = block ? block->children : nullptr; child; child = child->next) {
        Atom* item = NodeAs<Atom>(child);
        if (!item || !item->value) continue;
        // The queue is borrowed to have the logic look up one screen at a time: emptied, given the
        // single name, then asked what it would show. What was queued before is lost, so the
        // caller has to restart.
        m_logic.queue().clear();
        m_logic.queue().push(item->value, item->value);
        const Questionnaire::Shown page = m_logic.show(false);
        if (page.screen) pages.push_back(page);
    }
    PrintScreens(hwnd(), m_printer, kQuestionnairePrintTitle, pages);
}

void QuestionnaireWindow::printerSetup() {
    if (ShellHooks().printerSetup) ShellHooks().printerSetup(hwnd(), m_printer);
}

// The logic is opened before the window is created, because creation already shows the window and
// painting asks the logic for its screens. The size given is the full-screen area less 20 pixels
// each way, though the window comes up maximised. If creation fails, the object is deleted here.
WindowHandle OpenQuestionnaire(WindowHandle frame) {
    auto* window = new QuestionnaireWindow();
    window->logic().open();
    const int width = GetSystemMetrics(SM_CXFULLSCREEN) - 20;
    const int height = GetSystemMetrics(SM_CYFULLSCREEN) - 20;
    if (!window->create(WindowFromHandle(frame), "Kysely", 0, 0, width, height, SW_SHOWMAXIMIZED)) {
        delete window;
        return kNoWindow;
    }
    return window->hwnd();
}

}  // namespace taskora
