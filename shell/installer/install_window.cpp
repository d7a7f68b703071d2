/*
 * Shows the installer's window and runs installing and uninstalling from its buttons. install lays
 * out the files first and then posts kRegisterStart; handle feeds each registration message to
 * GroupRegistration and posts what it answers, until kRegisterEnd destroys the window. uninstall
 * does all its work in one call and posts kRegisterEnd itself. m_busy is set from the start of the
 * work until that end, or until install gives up, and blocks closing, clicks and language changes,
 * because messages are still handled between the steps.
 */
#include "shell/installer/install_window.h"

#include <utility>

#include "core/app_context.h"
#include "core/native_path.h"
#include "platform/application.h"
#include "platform/controls.h"
#include "platform/dc.h"
#include "platform/message_box.h"
#include "platform/system.h"
#include "shell/installer/installer.h"
#include "shell/installer/installer_texts.h"
#include "shell/installer/running_copies.h"
#include "shell/logo_geometry.h"
#include "shell/shell_hooks.h"
#include "shell/splash.h"

namespace taskora {

namespace {

constexpr Color kBackground = RGB(0, 255, 255);
constexpr Point kLogoOrigin{20, 20};
constexpr Size kLogoCell{8, 8};
constexpr Point kStatusAt{20, 120};
constexpr const char* kCaption = "TASKORA";
constexpr const char* kMakersName = "Pemako Oy";

struct Control {
    int id;
    InstallerText text;
    Rect rect;
};
// The position in this table is also the index into m_buttons, and setupWindow gives the focus to
// index 2. A new order here must be followed there.
constexpr Control kButtonPlaces[] = {
    {kInstallButton, InstallerText::Install, {80, 210, 200, 250}},
    {kUninstallButton, InstallerText::Uninstall, {220, 210, 340, 250}},
    {kExitButton, InstallerText::Exit, {410, 190, 490, 270}},
};
constexpr Rect kChoicePlace{80, 262, 200, 288};

// The maker's name, four shadows and the name in blue on top.
struct NameLayer {
    Point at;
    Color color;
};
// Painted in this order, each layer 2 pixels further right and down and bluer than the one before,
// so the last one must stay last to be on top.
constexpr NameLayer kNameLayers[] = {
    {{135, 20}, RGB(0, 0, 0)},   {{137, 22}, RGB(0, 0, 64)},  {{139, 24}, RGB(0, 0, 128)},
    {{141, 26}, RGB(0, 0, 192)}, {{143, 28}, RGB(0, 0, 255)},
};

WindowClass installClass() {
    WindowClass c;
    c.name = "InstallWindow";
    c.cursor = IDC_ARROW;
    c.icon = "ICON_1";
    c.background = kBackground;
    return c;
}

// Puts font, background mode and text colour back afterwards, so one call does not affect the next
// on the same context. The transparent mode matters for the name: its layers overlap, and a filled
// text background would wipe out the layers below.
void drawText(DeviceContext& dc, Point at, const std::string& text, int height, Color color) {
    if (text.empty()) return;
    const Font font = dc.SelectFont(ArialFont(height, FW_HEAVY));
    const int mode = dc.SetBkMode(TRANSPARENT);
    const Color before = dc.SetTextColor(color);
    dc.TextOut(at.x, at.y, text);
    dc.SetTextColor(before);
    dc.SetBkMode(mode);
    dc.SelectFont(font);
}

std::vector<std::string> latin(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (const std::string& name : names) out.push_back(LatinPath(name));
    return out;
}

// A working directory set in the application context comes before the process's own.
std::string workDirectory() {
    return App().WorkDir ? ResolvePath(App().WorkDir) : WorkingDirectory();
}

}  // namespace

// m_registration is built from the members because the parameters have been moved from by then.
// Members are initialised in the order of their declaration, so m_workDir and m_program must be
// declared before it.
InstallWindow::InstallWindow(std::string workDir, std::string program)
    : Window(installClass()), m_workDir(std::move(workDir)), m_program(std::move(program)),
      m_registration(m_workDir, m_program) {}

// Makes the three buttons and the language list. A control is deleted here only if its creation
// failed, and the others are still made; of the created ones just the handles are kept.
void InstallWindow::setupWindow() {
    for (size_t i = 0; i < std::size(kButtonPlaces); ++i) {
        const Control& c = kButtonPlaces[i];
        auto* button = new PushButton;
        if (!button->create(this, TextOf(c.text, m_catalogue), c.rect.left, c.rect.top, c.rect.right - c.rect.left,
                            c.rect.bottom - c.rect.top, SW_SHOW, 0, c.id)) {
            delete button;
            continue;
        }
        m_buttons[i] = button->hwnd();
    }
    auto* choice = new ComboBox;
    if (choice->create(this, "", kChoicePlace.left, kChoicePlace.top, kChoicePlace.right - kChoicePlace.left,
                       kChoicePlace.bottom - kChoicePlace.top, SW_SHOW, 0, kCatalogueChoice)) {
        choice->setItems(CatalogueNames());
        // Uses the catalogue's value as a list position, English 0 and Finnish 1, so
        // CatalogueNames must give the names in the order of the enum.
        choice->setSelection(static_cast<int>(m_catalogue));
        m_choice = choice->hwnd();
    } else {
        delete choice;
    }
    // EXIT is the default button.
    SetFocus(m_buttons[2]);
}

// Refuses while files are laid out or removed and while registration messages are still to come.
// The end of the work does not ask here but clears m_busy and destroys the window.
bool InstallWindow::canClose() { return !m_busy; }

WindowHandle InstallWindow::control(int id) const {
    if (id == kCatalogueChoice) return m_choice;
    for (size_t i = 0; i < std::size(kButtonPlaces); ++i)
        if (kButtonPlaces[i].id == id) return m_buttons[i];
    return kNoWindow;
}

// Draws from m_status, so a repaint in the middle of the work brings back the text showStatus put
// there.
void InstallWindow::paint(DeviceContext& dc, const Rect&) {
    for (int level = 0; level < 3; ++level) DrawLogo(dc, level, kLogoOrigin, kLogoCell);
    for (const NameLayer& layer : kNameLayers) drawText(dc, layer.at, kMakersName, 100, layer.color);
    drawText(dc, kStatusAt, statusText(m_status), 80, kLogoMagenta);
}

// Idle has no text, and drawText does nothing with an empty one.
std::string InstallWindow::statusText(Status status) const {
    switch (status) {
    case Status::Working: return TextOf(InstallerText::PleaseWait, m_catalogue);
    case Status::Ready: return TextOf(InstallerText::Ready, m_catalogue);
    case Status::Idle: break;
    }
    return {};
}

long InstallWindow::handle(const Message& m) {
    switch (m.message) {
    case kRegisterStart:
    case kRegisterConnect:
    case kRegisterGroup:
    case kRegisterItems: {
        const GroupRegistration::Step step = m_registration.step(m.message);
        if (step.boxCaption) MessageBox(hwnd(), step.boxText, step.boxCaption, MB_OK | MB_ICONEXCLAMATION);
        // Posted rather than called, so that other messages get their turn between two steps. The
        // box above comes first: the chain goes on when the user has closed it.
        PostMessage(hwnd(), step.next, step.wParam);
        return 0;
    }
    case kRegisterEnd:
        m_registration.finish(m.wParam);
        // Cleared before the window is destroyed, while its members can still be used. Both a
        // successful and a failed registration end here, and so does uninstalling.
        m_busy = false;
        DestroyWindow(hwnd());
        return 0;
    default: return Window::handle(m);
    }
}

bool InstallWindow::onControlNotify(int id, uint16_t code, WindowHandle) {
    if (id == kCatalogueChoice && code == CBN_SELCHANGE) {
        // The cast gives null if the handle no longer leads to a combo box, and the choice is then
        // ignored.
        if (auto* choice = dynamic_cast<ComboBox*>(WindowFromHandle(m_choice))) chooseCatalogue(choice->selection());
        return true;
    }
    // The buttons are disabled during the work, but a click that still arrives is dropped here;
    // otherwise a second installation could start inside the first.
    if (code != BN_CLICKED || m_busy) return true;
    switch (id) {
    case kInstallButton: install(); break;
    case kUninstallButton: uninstall(); break;
    case kExitButton: CloseWindow(hwnd()); break;
    default: break;
    }
    return true;
}

// A negative position means that nothing is selected. Position 1 is Finnish and every other one
// English. The choice governs the texts of the window and its boxes, and install passes it on to
// select the message catalogue.
void InstallWindow::chooseCatalogue(int position) {
    if (position < 0 || m_busy) return;
    m_catalogue = position == static_cast<int>(Catalogue::Finnish) ? Catalogue::Finnish : Catalogue::English;
    for (size_t i = 0; i < std::size(kButtonPlaces); ++i) SetWindowText(m_buttons[i], TextOf(kButtonPlaces[i].text, m_catalogue));
    // The labels were changed directly; the painted text needs a repaint.
    InvalidateRect(hwnd());
}

void InstallWindow::enableButtons(bool enable) {
    for (WindowHandle button : m_buttons) EnableWindow(button, enable);
    EnableWindow(m_choice, enable);
}

// Drawn at once, as the work goes on between paints: the old text in the background's
// colour takes it away, the new one goes over it.
void InstallWindow::showStatus(Status status) {
    auto dc = GetDC(hwnd());
    // The old text must be drawn before m_status changes, since statusText needs the old value to
    // cover exactly the same letters. Without a device context nothing is drawn, but the status is
    // still stored for the next paint.
    if (dc) drawText(*dc, kStatusAt, statusText(m_status), 80, kBackground);
    m_status = status;
    if (dc) drawText(*dc, kStatusAt, statusText(m_status), 80, kLogoMagenta);
}

void InstallWindow::moveLogo() {
    // Goes through 0, 1, 2 and back to 0.
    m_logoLevel = (m_logoLevel + 1) % 3;
    if (auto dc = GetDC(hwnd())) DrawLogo(*dc, m_logoLevel, kLogoOrigin, kLogoCell);
}

// The window is drawn and input waits between the steps; the buttons are off meanwhile.
void InstallWindow::between() {
    moveLogo();
    // Handlers of this window can run in here while install or uninstall is still on the stack,
    // which is why both set m_busy before their work starts.
    ProcessPendingMessages();
}

// Asks about other copies before anything is changed, then lays out the files and starts the
// registration. The callbacks hold a pointer to this window, and the installer using them lives
// only as long as this call.
void InstallWindow::install() {
    InstallerSeams seams;
    seams.anotherCopyRunning = [this] { return AnotherCopyRunning(m_program) == 1; };
    seams.replaceChanged = [this](const std::vector<std::string>& changed) {
        const std::string text = ListText(TextOf(InstallerText::ReplaceChanged, m_catalogue), latin(changed)) + "\r\n\r\n" +
                                 TextOf(InstallerText::ReplaceQuestion, m_catalogue);
        // No is the default button, so pressing Enter without reading does not agree to the
        // replacement. Just a clear Yes returns true.
        return MessageBox(hwnd(), text, kCaption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
    };
    seams.between = [this] { between(); };
    Installer installer(m_workDir, m_program, seams);
    // Another copy would write its environ back over ours, or lay out the same files.
    if (installer.refuses()) {
        MessageBox(hwnd(), TextOf(InstallerText::AnotherCopy, m_catalogue), kCaption, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_busy = true;
    enableButtons(false);
    showStatus(Status::Working);
    // Failed files are reported but do not stop the registration by themselves: with 3 failed and
    // 8 written the box appears and the group is still made.
    const InstallReport report = installer.install(m_catalogue);
    if (!report.failed.empty())
        MessageBox(hwnd(), ListText(TextOf(InstallerText::NotInstalled, m_catalogue), latin(report.failed)), kCaption,
                   MB_OK | MB_ICONEXCLAMATION);
    // A copy that started meanwhile, or nothing there to lay out (a program file that
    // carries no installation): no menu entries for an edition that is not there.
    if (report.refused || (report.written.empty() && report.kept.empty())) {
        // The window stays open and can be used again, so status, buttons and m_busy all go back
        // to where they were before the click.
        showStatus(Status::Idle);
        enableButtons(true);
        m_busy = false;
        return;
    }
    // The message waits until this function has returned, so the "ready" text is on the screen
    // before the first registration step. m_busy stays set and the buttons stay off, as
    // kRegisterEnd will close the window.
    PostMessage(hwnd(), kRegisterStart);
    showStatus(Status::Ready);
}

void InstallWindow::uninstall() {
    InstallerSeams seams;
    seams.between = [this] { between(); };
    m_busy = true;
    enableButtons(false);
    showStatus(Status::Working);
    // The callback between keeps the window drawn while files are removed, and m_busy is already
    // set for the messages it lets in.
    const UninstallReport report = Installer(m_workDir, m_program, seams).uninstall();
    // Done whatever the report says, so files or directories that were kept do not keep the group.
    // The failure number is held back until the end message.
    const uintptr_t failure = m_registration.deleteGroup();
    showStatus(Status::Ready);
    std::string kept;
    // Kept files and kept directories share one box, with a blank line between the two lists when
    // both are there. With nothing kept there is no box.
    if (!report.keptFiles.empty()) kept = ListText(TextOf(InstallerText::KeptFiles, m_catalogue), latin(report.keptFiles));
    if (!report.keptDirectories.empty())
        kept += (kept.empty() ? "" : "\r\n\r\n") +
                ListText(TextOf(InstallerText::KeptDirectories, m_catalogue), latin(report.keptDirectories));
    if (!kept.empty()) MessageBox(hwnd(), kept, kCaption, MB_OK | MB_ICONINFORMATION);
    // Goes straight to the last message of the chain: finish logs a failure other than 0, and the
    // window closes either way.
    PostMessage(hwnd(), kRegisterEnd, failure);
}

WindowHandle OpenInstallWindow(WindowHandle frame) {
    auto* window = new InstallWindow(workDirectory(), ModuleFileName());
    Window* parent = WindowFromHandle(frame);
    if (!window->create(parent, "SETUP", CW_USEDEFAULT, CW_USEDEFAULT, kInstallWindowWidth, kInstallWindowHeight)) {
        // Deleted here only when no window handle came into being; an object that already has a
        // handle is left alone.
        if (!window->hwnd()) delete window;
        return kNoWindow;
    }
    return window->hwnd();
}

// Stores the function in the shell's hook, so this must run before the hook is used to open the
// installer.
void RegisterInstaller() { ShellHooks().installerWindow = &OpenInstallWindow; }

}  // namespace taskora
