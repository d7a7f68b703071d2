#include "shell/main_frame.h"

#include <cstring>
#include <string>

#include "core/app_context.h"
#include "core/definition_reader.h"
#include "core/definition_writer.h"
#include "core/error_log.h"
#include "core/file_list.h"
#include "core/latin1.h"
#include "core/message_catalogue.h"
#include "core/native_path.h"
#include "core/node.h"
#include "core/trace.h"
#include "core/tree_edits.h"
#include "core/tree_queries.h"
#include "platform/application.h"
#include "platform/cursor.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/system.h"
#include "shell/controls/frame_text_window.h"
#include "shell/dispatcher.h"
#include "shell/dispo_window.h"
#include "shell/environ_names.h"
#include "shell/frame_menu.h"
#include "shell/ftp_window.h"
#include "shell/help/help_window.h"
#include "shell/settings.h"
#include "shell/shell_hooks.h"
#include "shell/splash.h"

namespace taskora {

namespace {

WindowClass frameClass() {
    WindowClass c;
    const char* name = GetSettingByNumber(kSettingClassName);
    c.name = name ? name : "TASKORA";
    c.cursor = IDC_CROSS;
    c.background = kLightGrey;
    c.icon = "ICON_7";
    return c;
}

bool is(const char* value, const char* text) { return value && std::strcmp(value, text) == 0; }

// The setting that names the modem window's port ("COM1" ... "COM8").
constexpr const char* kModemPortSetting = "modeemiportti";

// The working directory's environ, unless it did not read whole at the start: the part that
// was read would replace it. A failed write keeps the old file; both are logged, as the
// program ends without a word.
void writeEnvironmentBack() {
    if (App().EnvironPartial)
        AppendToLog("environ did not read whole at the start and is not written back\r\n");
    else if (WriteEnvironment() != 1)
        AppendToLog("environ could not be written back; the old file stays\r\n");
}

struct CommandEntry {
    uint32_t command;
    void (*run)(MainFrame& frame);
};

}  // namespace

bool WorkDirOnDriveA() {
    const char* dir = App().WorkDir;
    if (dir && (dir[0] == 'A' || dir[0] == 'a') && dir[1] == ':') return true;
    const std::string floppy = FloppyDirectory();
    if (floppy.empty()) return false;
    const std::string here = ResolveNativePath(WorkingDirectory());
    const std::string mount = ResolveNativePath(floppy);
    return here == mount || (here.size() > mount.size() && here.compare(0, mount.size(), mount) == 0 &&
                             (mount.back() == '/' || here[mount.size()] == '/'));
}

MainFrame::MainFrame() : MdiFrame(frameClass()) { setWindowMenuPosition(kWindowMenuPosition); }

void MainFrame::openCommWindow() {
    if (!ShellHooks().commWindow) return;
    const char* setting = GetSetting("modeemi");
    std::string first = setting && *setting ? setting : "COM1";
    std::string second = first == "COM2" ? "COM1" : "COM2";
    // Any port other than the two usual ones falls back to COM1 and then COM2.
    const bool usual = first == "COM1" || first == "COM2";
    const std::string tries[3] = {first, usual ? second : std::string("COM1"), usual ? std::string() : std::string("COM2")};
    for (const std::string& port : tries) {
        if (port.empty()) break;
        int status = 0;
        const WindowHandle comm = ShellHooks().commWindow(hwnd(), port.c_str(), &status);
        if (comm && status >= 0) {
            App().CommWindow = comm;
            return;
        }
        if (comm) CloseWindow(comm);
    }
}

// The modem window answers any caller, so it opens only when asked for by name: the link
// mode "modem" and a port of its own. It opens before the terminal, whose port falls back
// from COM1 to COM2 and would otherwise take the one the modem was given.
void MainFrame::openModemWindow() {
    if (!ShellHooks().modemWindow || !is(GetSettingByNumber(kSettingLinkMode), "modem")) return;
    const char* port = GetSetting(kModemPortSetting);
    if (!port || !*port) return;
    App().ModemWindow = ShellHooks().modemWindow(hwnd(), "Modeemi", port);
}

void MainFrame::setupWindow() {
    TraceEnter("lapsi");
    TraceEnter("lapsi1");
    App().ModemWindow = kNoWindow;
    App().CommWindow = kNoWindow;
    if (FindSettingAtom(kSettingMenuBar)) {  // present with any value, or none
        SetMenu(hwnd(), BuildFrameMenu());
        if (!passLogin()) {
            // Nothing more is set up; the frame goes once the loop runs, writing nothing back.
            m_exitStatus = 1;
            PostMessage(hwnd(), kEndWithoutLogin);
            TraceLeave("lapsi1");
            TraceLeave("lapsi");
            return;
        }
        if (ShellHooks().infoWindow) App().InfoWindow = ShellHooks().infoWindow(hwnd());
    }
    openModemWindow();
    openCommWindow();
    {
        HourglassCursor wait;
        TraceLeave("lapsi1");
        TraceEnter("lapsi2");
        ShowSplash(GetSetting("s1"));
        if (App().EnvironLoaded == 1)
            LoadDirectory("talle", is(GetSettingByNumber(kSettingTalleScrambled), "TRUE") ? 1 : 0);
        TraceLeave("lapsi2");
        TraceEnter("lapsi3");
        ShowSplash(GetSetting("s2"));
        App().LinkActive = 1;
        selectStartWindow();
    }
    TraceLeave("lapsi3");
    TraceLeave("lapsi");
}

bool MainFrame::passLogin() {
    if (!ShellHooks().login) {
        openQueryCommand("käyttäjätunnus#lista");
        return true;
    }
    m_holding = true;
    const int passed = ShellHooks().login(hwnd());
    m_holding = false;
    return passed == 1;
}

void MainFrame::selectStartWindow() {
    if (const char* start = GetSettingByNumber(kSettingStartDisposition)) {
        OpenDisposition(this, MessageText(111), App().DefinitionRoot, nullptr, start, true);
    } else {
        const char* mode = GetSettingByNumber(kSettingStartMode);
        if (is(mode, "pen")) {
            if (ShellHooks().penQuestionnaire) ShellHooks().penQuestionnaire(hwnd());
        } else if (is(mode, "setup")) {
            if (ShellHooks().installerWindow) ShellHooks().installerWindow(hwnd());
        } else if (is(mode, "ftp")) {
            OpenFtpWindow(this);
        }
    }
    ShowSplash(GetSetting("s3"));
}

bool MainFrame::canClose() {
    // The login holds the set-up: its form's Cancel is the way out.
    if (m_holding) return false;
    const char* mode = GetSettingByNumber(kSettingExitQuestion);
    const std::string question = MessageText(32077);
    const std::string caption = MessageText(32078);
    if (!is(mode, "quick")) {
        MessageBeep(0);
        if (MessageBox(hwnd(), question, caption, MB_YESNO | MB_ICONSTOP) != IDYES) return false;
    }
    // A child that refuses to close (a form whose user kept its typed input) keeps the
    // program running, as a No to the exit question does.
    if (!closeChildren()) return false;
    App().LinkActive = 0;
    if (!WorkDirOnDriveA()) writeEnvironmentBack();
    return true;
}

void MainFrame::openListCommand(const char* utf8ListName) {
    Node* definition = FindListDefinition(L1(utf8ListName).c_str());
    if (!definition) return;
    Node* data = nullptr;
    if (const char* dataName = ValueIn(definition, "datatieto")) data = EnsureMole(&App().DefinitionRoot, dataName);
    const char* title = ValueIn(definition, "listan otsikko");
    if (ShellHooks().listWindow) ShellHooks().listWindow(hwnd(), kNoWindow, title ? title : "", definition, data, false);
}

void MainFrame::openQueryCommand(const char* utf8ListName) {
    Node* definition = FindListDefinition(L1(utf8ListName).c_str());
    if (!definition) return;
    if (const char* dataName = ValueIn(definition, "datatieto")) EnsureMole(&App().DefinitionRoot, dataName);
    const char* title = ValueIn(definition, "kyselyn otsikko");
    if (ShellHooks().queryWindow) ShellHooks().queryWindow(hwnd(), title ? title : "", definition, nullptr);
}

void MainFrame::openDispositions(std::initializer_list<const char*> names) {
    for (const char* name : names) OpenDisposition(this, "Dispositio", App().DefinitionRoot, nullptr, name, true);
}

void MainFrame::openHelp(const char* caption, const char* file) {
    OpenHelpDocument(hwnd(), caption, file);
}

// A text window titled with the next number (file null: a new, empty text).
void MainFrame::openTextWindow(const char* file) {
    const std::string title = FormatMessageText(1032, {m_textWindowCounter});
    ++m_textWindowCounter;
    OpenTextWindow(hwnd(), title, file);
}

void MainFrame::openTextFile() {
    std::string file;
    FileDialogRequest request;
    request.pattern = "*.*";
    if (OpenFileDialog(hwnd(), request, file)) openTextWindow(file.c_str());
}

bool MainFrame::askForCustomerFile(const char* utf8Question, std::string& file) {
    if (MessageBox(hwnd(), L1(utf8Question), "Haluatko jatkaa", MB_YESNO) != IDYES) return false;
    FileDialogRequest request;
    request.pattern = "*";
    return OpenFileDialog(hwnd(), request, file) == 1;
}

void MainFrame::exportCustomers() {
    std::string file;
    askForCustomerFile("Haluatko tehdä asiakkaista\nnimetyn tekstitiedoston", file);
}

void MainFrame::importCustomers() {
    std::string file;
    // What was read stays in the tree; the beep tells that it is not the whole file.
    if (askForCustomerFile("Haluatko lisätä asiakkaisiin\nnimetyn tekstitiedoston", file) &&
        LoadDefinitionFileNative(file, 0, 0) != 1)
        MessageBeep(0);
}

bool MainFrame::runCommand(uint32_t command) {
    static const CommandEntry commands[] = {
        {CM_FILENEW, [](MainFrame& f) { f.openTextWindow(nullptr); }},
        {CM_FILEOPEN, [](MainFrame& f) { f.openTextFile(); }},
        {CM_EXIT, [](MainFrame& f) { PostMessage(f.hwnd(), WM_CLOSE); }},
        {kCmdExportCustomers, [](MainFrame& f) { f.exportCustomers(); }},
        {kCmdImportCustomers, [](MainFrame& f) { f.importCustomers(); }},
        {kCmdDispositions, [](MainFrame& f) { f.openDispositions({"aloitus", "revevuva"}); }},
        {kCmdDispositions2, [](MainFrame& f) { f.openDispositions({"aloitus", "revevuva"}); }},
        {kCmdSalesOrders, [](MainFrame& f) { f.openListCommand("myyntitilaus#lista"); }},
        {kCmdAccountEntries, [](MainFrame& f) { f.openListCommand("tilivienti#lista"); }},
        {kCmdWithholdings, [](MainFrame& f) { f.openListCommand("pidätys#lista"); }},
        {kCmdCalendar, [](MainFrame& f) {
             if (ShellHooks().calendarWindow) ShellHooks().calendarWindow(f.hwnd(), "Kalenteri", App().DefinitionRoot);
         }},
        {kCmdProjectPhases, [](MainFrame& f) {
             if (ShellHooks().phaseWindow) ShellHooks().phaseWindow(f.hwnd(), "Vaihe", App().DefinitionRoot);
         }},
        {kCmdLoadPage, [](MainFrame& f) {
             if (ShellHooks().printPageWindow) ShellHooks().printPageWindow(f.hwnd(), "Kuormitus", "ruler1", App().DefinitionRoot, nullptr);
         }},
        {kCmdEmptyDisposition, [](MainFrame& f) { OpenDisposition(&f, "Dispositio", App().DefinitionRoot, nullptr, nullptr, true); }},
        {kCmdStartWindow, [](MainFrame& f) { f.selectStartWindow(); }},
        {kCmdDemoDispositions, [](MainFrame& f) { f.openDispositions({"demo1", "demo2", "demo3", "demo4"}); }},
        {kCmdChartPage, [](MainFrame& f) {
             if (ShellHooks().printPageWindow) ShellHooks().printPageWindow(f.hwnd(), "Kaavio", "ruler1", nullptr, nullptr);
         }},
        {kCmdDepressionList, [](MainFrame& f) { f.openListCommand("depressio1#lista"); }},
        {kCmdUserList, [](MainFrame& f) { f.openListCommand("käyttäjätunnus#lista"); }},
        {kCmdLinkOn, [](MainFrame&) { App().LinkActive = 1; }},
        {kCmdLinkOff, [](MainFrame&) { App().LinkActive = 0; }},
        {kCmdOwnNameQuery, [](MainFrame& f) { f.openQueryCommand("omanimi#lista"); }},
        {kCmdNetworkList, [](MainFrame& f) { f.openListCommand("verkko#lista"); }},
        {kCmdPrintHelp, [](MainFrame& f) { f.openHelp("PRINT HELP", "doc\\print.txt"); }},
        {kCmdCloseModem, [](MainFrame&) {
             if (IsWindow(App().ModemWindow) && ShellHooks().closeModemWindow) ShellHooks().closeModemWindow(App().ModemWindow);
         }},
        {kCmdEditList, [](MainFrame& f) { f.openListCommand("muokkaus#lista"); }},
        {kCmdResourceDump, [](MainFrame&) { if (WriteResourceDump() != 1) MessageBeep(0); }},
        {kCmdCopyright, [](MainFrame& f) { f.openHelp("COPYRIGHT", "doc\\right.txt"); }},
        {402, nullptr}, {403, nullptr}, {404, nullptr}, {405, nullptr}, {415, nullptr},
        {603, nullptr}, {853, nullptr}, {854, nullptr},
    };
    for (const CommandEntry& entry : commands) {
        if (entry.command != command) continue;
        if (entry.run) entry.run(*this);
        return true;
    }
    return false;
}

// What runCommand does not know goes on to the frame's Window commands and the active child.
// While the login holds the set-up, no command of the menu or the keys opens anything.
bool MainFrame::onCommand(int id) { return m_holding || runCommand(static_cast<uint32_t>(id)); }

long MainFrame::handle(const Message& m) {
    if (m.message == kEndWithoutLogin) {
        DestroyWindow(hwnd());
        return 0;
    }
    return MdiFrame::handle(m);
}

bool MainFrame::onDestroy() {
    QuitMessageLoop(m_exitStatus);  // the program ends with its frame
    return false;
}

MainFrame* CreateMainFrame() {
    auto* frame = new MainFrame();
    const char* title = GetSettingByNumber(kSettingTitle);
    if (!frame->create(nullptr, title ? title : "", 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN))) {
        delete frame;
        return nullptr;
    }
    SetMainWindow(frame->hwnd());
    return frame;
}

}  // namespace taskora
