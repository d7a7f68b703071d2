/*
 * Runs the questionnaire as a state machine over a queue of screens. show picks the screen at the
 * queue's head; tap turns a point into changed boxes, input buffers, a scale value or pain marks,
 * and perhaps a command, which runCommand turns into recorded answers and queue moves. Box states
 * and input buffers live in the screen definitions and the running answers in App().AnswerTree, so
 * both have to be reset explicitly between patients. Answers must be recorded before advance,
 * which pops the head and forgets the scale value. Showing a "flush" screen moves the finished
 * tree to m_unsent, where it waits until it is sent or dropped.
 */
#include "forms/questionnaire/questionnaire.h"

#include <cstdio>
#include <cstring>

#include "core/app_context.h"
#include "core/error_log.h"
#include "core/latin1.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/tree_edits.h"
#include "core/tree_queries.h"
#include "forms/questionnaire/answer_tree.h"
#include "forms/questionnaire/input_mask.h"
#include "forms/questionnaire/screen_layout.h"
#include "forms/questionnaire/screen_text.h"
#include "platform/message_box.h"
#include "platform/system.h"
#include "shell/environ_names.h"

namespace taskora {

namespace {

// A queue that keeps growing while undefined screens are passed over is a broken
// definition, not a reason to hang.
constexpr int kMostScreensPassed = 10000;

const char* screenId(Atom* screen) { return screen ? ValueIn(screen, "tunniste") : nullptr; }

bool has(Atom* block, const char* latin1Name) { return block && ItemIn(block, latin1Name) != nullptr; }

void beep() { MessageBeep(0); }

// A state flips: "0" (or none yet) becomes chosen, anything else not.
bool flipped(Atom* area) {
    const char* state = ValueIn(area, "valinta");
    return !state || std::strcmp(state, "0") == 0;
}

// Every "key" value from the first such key that ItemOf finds from node on (the node's
// own, or those of the blocks after it), in their order.
std::vector<std::string> valuesFrom(Node* node, const char* key) {
    std::vector<std::string> values;
    const NameId name = Intern(key);
    for (Node* item = ItemOf(node, key); item; item = item->next) {
        Atom* atom = NodeAs<Atom>(item);
        if (atom && atom->name == name && atom->value) values.push_back(atom->value);
    }
    return values;
}

// The number mask is left out: a number survives resetScreen and is blanked only where
// resetInputsOf is told to take every mask.
bool resetsToEmpty(InputMask mask) {
    return mask == InputMask::kIdentityCode || mask == InputMask::kDateRange || mask == InputMask::kDayMonth;
}

const char* inputBuffer(Atom* input) { return ValueInNumber(input, kNameTeksti); }

void setInputBuffer(Atom* input, const std::string& text) { SetChildValue(input, NameOf(kNameTeksti), text.c_str()); }

void clearChoice(Atom* area) { SetChosen(area, false); }

void resetInputsOf(Atom* screen, bool everyMask) {
    for (Atom* input : AreasOf(screen, AreaKind::kInput)) {
        const InputMask mask = MaskOf(ValueIn(input, "muoto"));
        if (resetsToEmpty(mask) || (everyMask && mask != InputMask::kNone)) setInputBuffer(input, EmptyForm(mask));
    }
}

// Walks every block of the group, not just the screen on display, because buffers filled on
// earlier screens still hold the last patient's entries.
void resetEveryInput() {
    Mole* screens = TopGroup(L1("näyttö").c_str());
    for (Node* block = screens ? AtomsOf(screens) : nullptr; block; block = block->next)
        resetInputsOf(NodeAs<Atom>(block), true);
}

// One decimal, so 4.26 is recorded as "4.3".
std::string scaleText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

}  // namespace

// The match is exact. "JATKA" is not among these, since it records before it moves on.
bool IsSkipCommand(const std::string& command) {
    static const std::string skips[] = {L1("EN OLE TYÖSSÄ"), L1("EN KÄYTÄ KIPULÄÄKKEITÄ"), "EN HALUA VASTATA", "ALKUUN"};
    for (const std::string& skip : skips)
        if (command == skip) return true;
    return false;
}

// The queue is held by reference and lives outside this object. today gets a default because it is
// called unchecked later, and an empty std::function would throw; send may stay empty, in which
// case finished answers wait.
Questionnaire::Questionnaire(Seams seams) : m_seams(std::move(seams)), m_queue(QuestionnaireQueue()) {
    if (!m_seams.today) m_seams.today = &TodayText;
}

// Releases only the finished questionnaires; the running tree stays in App().
Questionnaire::~Questionnaire() { dropUnsent(); }

// Leaves the boxes, input buffers, occasion and unsent questionnaires alone; discardAnswers resets
// the first three.
void Questionnaire::open() {
    m_queue.clear();
    m_queue.push(kStartScreen, kStartScreen);
    EmptyAnswers(&App().AnswerTree);
    m_scale.reset();
}

void Questionnaire::restart() {
    m_queue.clear();
    m_queue.push(kStartScreen, kStartScreen);
    m_scale.reset();
}

bool Questionnaire::hasAnswers() const { return App().AnswerTree != nullptr; }

// The queue is not touched, so going back to the start takes a restart as well. Questionnaires
// waiting in m_unsent are kept.
void Questionnaire::discardAnswers() {
    EmptyAnswers(&App().AnswerTree);
    ForEachChoiceArea(&clearChoice);
    resetEveryInput();
    m_occasion.clear();
    m_scale.reset();
}

Questionnaire::Shown Questionnaire::show(bool sending) {
    Shown shown;
    m_queue.ensureEnd();
    Atom* screen = FindScreen(m_queue.head().screen);
    for (int passed = 0; !screen; ++passed) {
        advance();
        // Out of screens, or too many undefined ones in a row: the queue is rebuilt and the end
        // screen looked up directly. If that is undefined too, an empty Shown is returned.
        if (m_queue.empty() || passed >= kMostScreensPassed) {
            m_queue.clear();
            m_queue.ensureEnd();
            screen = FindScreen(kEndScreen);
            break;
        }
        screen = FindScreen(m_queue.head().screen);
    }
    if (!screen) return shown;
    // Flushing comes before the caller paints, so the screen appears with boxes and inputs already
    // reset. Showing it again finds no running tree and merely retries what still waits.
    if (sending && has(screen, "flush")) flush();
    shown.screen = screen;
    shown.sub = SubScreenOf(screen);
    const QueueEntry& head = m_queue.head();
    if (head.confirmation()) shown.top = FindScreen(head.top);
    return shown;
}

// The tap is remembered by screen id and position among that screen's scales, so the area is
// looked up afresh and the index checked before the comparison.
std::optional<double> Questionnaire::scaleMark(Atom* scale) const {
    if (!m_scale) return std::nullopt;
    const std::vector<Atom*> scales = AreasOf(FindScreen(m_scale->screen), AreaKind::kScale);
    if (m_scale->index < scales.size() && scales[m_scale->index] == scale) return m_scale->value;
    return std::nullopt;
}

// Taps go to the head's top screen, which is the confirmation when one is up. The sub-screen gets
// the tap only if the top did not take it; effects already gathered from the top, such as a
// flipped plain box, stay in fx.
TapEffects Questionnaire::tap(Point p, const Scales& scales) {
    TapEffects fx;
    m_queue.ensureEnd();
    Atom* top = HasScreens() ? FindScreen(m_queue.head().top) : nullptr;
    if (!top) {
        fx.close = true;
        return fx;
    }
    std::string command;
    bool taken = tapScreen(top, top, p, scales, fx, command);
    if (!taken)
        if (Atom* sub = SubScreenOf(top)) taken = tapScreen(sub, top, p, scales, fx, command);
    if (taken) runCommand(command, fx);
    return fx;
}

// Tries the areas in a fixed order and stops at the first kind that takes the tap. A scale hit
// leaves the command empty, which runCommand treats like "valinta". Pictures come last and never
// take the tap.
bool Questionnaire::tapScreen(Atom* screen, Atom* top, Point p, const Scales& scales, TapEffects& fx,
                              std::string& command) {
    if (tapScale(screen, p, scales, fx)) return true;
    bool taken = tapChoices(screen, AreaKind::kChoice, p, scales, fx);
    // The call stands left of the ||, so measurement boxes are tested even when a choice box has
    // already taken the tap.
    taken = tapChoices(screen, AreaKind::kMeasurementChoice, p, scales, fx) || taken;
    if (taken) {
        command = "valinta";
        return true;
    }
    if (tapKeys(screen, top, p, scales, fx, command)) return true;
    tapPictures(screen, p, scales, fx);
    return false;
}

// Replaces any earlier value, so the last tap counts. On a screen without "tunniste" the value is
// kept under an empty id, and recordAnswerOf then records nothing.
bool Questionnaire::tapScale(Atom* screen, Point p, const Scales& scales, TapEffects& fx) {
    const std::vector<Atom*> lines = AreasOf(screen, AreaKind::kScale);
    for (size_t i = 0; i < lines.size(); ++i) {
        const Rect r = AreaRect(lines[i], scales);
        if (!HitsArea(r, p)) continue;
        beep();
        const char* id = screenId(screen);
        m_scale = ScaleTap{id ? id : "", i, ScaleValueAt(ScaleLineOf(lines[i], r), p.x)};
        fx.redraw.push_back({AreaKind::kScale, lines[i]});
        return true;
    }
    return false;
}

// Flips every box under the point and carries the change to the others of its kind on this screen.
// With A and B both excluding "1" and C naming no group, choosing B clears A and leaves C.
bool Questionnaire::tapChoices(Atom* screen, AreaKind kind, Point p, const Scales& scales, TapEffects& fx) {
    const std::vector<Atom*> areas = AreasOf(screen, kind);
    bool taken = false;
    for (Atom* area : areas) {
        if (!HitsArea(AreaRect(area, scales), p)) continue;
        beep();
        // Only a box with "varmistus" leads to a command; any other just changes state.
        if (has(area, "varmistus")) taken = true;
        const bool chosen = flipped(area);
        SetChosen(area, chosen);
        fx.redraw.push_back({kind, area});
        const char* execute = ValueIn(area, "execute");
        const char* exclude = ValueIn(area, "exclude");
        for (Atom* other : areas) {
            if (other == area) continue;
            // A box that executes "valinta" gives all the others its own new state: one tap
            // chooses them all, the next clears them. Exclusion is applied afterwards and so wins
            // over it.
            if (execute && std::strcmp(execute, "valinta") == 0) {
                SetChosen(other, chosen);
                fx.redraw.push_back({kind, other});
            }
            // Only boxes that name a group exclude one another; the rest stay independent.
            if (chosen && exclude) {
                const char* theirs = ValueIn(other, "exclude");
                if (theirs && std::strcmp(theirs, exclude) == 0) {
                    SetChosen(other, false);
                    fx.redraw.push_back({kind, other});
                }
            }
        }
        if (chosen) showInfo(area);
    }
    return taken;
}

// The area's value is itself a key, looked up from the first block of the top group of the same
// name. If any link is missing, no box appears.
void Questionnaire::showInfo(Atom* area) {
    const char* key = ValueIn(area, L1("lisäinfo").c_str());
    if (!key) return;
    Mole* infos = TopGroup(L1("lisäinfo").c_str());
    Node* first = infos ? AtomsOf(infos) : nullptr;
    const char* text = first ? ValueIn(first, key) : nullptr;
    if (!text) return;
    MessageBox(m_seams.owner, ScreenText(text), "INFO", MB_OK | MB_ICONINFORMATION);
}

// A key with "varmistus" yields its text as the command; any other types into an input. Only the
// first key hit counts.
bool Questionnaire::tapKeys(Atom* screen, Atom* top, Point p, const Scales& scales, TapEffects& fx,
                            std::string& command) {
    for (Atom* key : AreasOf(screen, AreaKind::kCodeKey)) {
        if (!HitsArea(AreaRect(key, scales), p)) continue;
        beep();
        fx.redraw.push_back({AreaKind::kCodeKey, key});
        if (has(key, "varmistus")) {
            command = AreaText(key);
            return true;
        }
        // The input is sought on the top screen, not on the one holding the key, so a keypad on a
        // sub-screen can fill it.
        const std::vector<Atom*> inputs = AreasOf(top, AreaKind::kInput);
        if (inputs.empty()) return false;
        Atom* input = inputs.front();
        const InputMask mask = MaskOf(ValueIn(input, "muoto"));
        if (mask == InputMask::kNone) return false;
        const char* buffer = inputBuffer(input);
        std::string text = buffer ? buffer : EmptyForm(mask);
        const bool complete = ApplyMaskKey(mask, text, AreaText(key).c_str());
        setInputBuffer(input, text);
        fx.redraw.push_back({AreaKind::kInput, input});
        // A completed entry acts without a confirming key: the cleared command takes the same way
        // through runCommand as a tapped scale.
        if (complete) command.clear();
        return complete;
    }
    return false;
}

void Questionnaire::tapPictures(Atom* screen, Point p, const Scales& scales, TapEffects& fx) {
    for (Atom* picture : AreasOf(screen, AreaKind::kPicture)) {
        const Rect r = AreaRect(picture, scales);
        if (!HitsArea(r, p)) continue;
        beep();
        const int height = AreaTextHeight(picture, scales);
        // Each chosen box with a "merkki" leaves its own mark, so two chosen boxes give two marks
        // at one point. The drawn mark keeps the tapped point, while the recorded one is relative
        // to the picture: left edge 100, tap at 180 and 4 units per millimetre give 20 mm.
        for (Atom* choice : AreasOf(screen, AreaKind::kChoice)) {
            const char* mark = ValueIn(choice, "merkki");
            if (!IsChosen(choice) || !mark) continue;
            fx.marks.push_back({ScreenText(mark), p, height});
            RecordPainMark(&App().AnswerTree, picture, mark, (p.x - r.left) / scales.x, (p.y - r.top) / scales.y,
                           m_occasion, m_seams.today());
        }
    }
}

void Questionnaire::runCommand(const std::string& command, TapEffects& fx) {
    // A copy, because the queue changes below while the old head is still needed.
    const QueueEntry head = m_queue.head();
    Atom* screen = FindScreen(head.screen);
    fx.repaint = true;
    if (!head.confirmation()) {
        if (command == "JATKA") {
            // This order matters: recordAnswerOf sets the occasion that recordExtras may write,
            // and advance drops the scale value.
            recordAnswerOf(screen, false);
            recordExtras(screen);
            queueFollowing(screen);
            advance();
        } else if (IsSkipCommand(command)) {
            queueFollowing(screen);
            advance();
        } else if (const char* confirmation = screen ? ValueIn(screen, "varmistus") : nullptr) {
            m_queue.push(head.screen, confirmation);
            // Once the confirmation is at the head, it is drawn over the standing screen; the
            // whole window is repainted only if that confirmation is undefined.
            if (m_queue.head() == QueueEntry{head.screen, confirmation}) {
                fx.drawOver = FindScreen(confirmation);
                fx.repaint = fx.drawOver == nullptr;
            }
        } else {
            // No advance here: the tap changes the screen's state but does not leave it.
            removeMarksOf(screen);
            queueFollowing(screen);
        }
        return;
    }
    if (command == "JATKA") {
        recordAnswerOf(screen, true);
        // Recording reads the boxes and buffers, so the reset has to come after it.
        resetScreen(screen);
        recordExtras(screen);
        // The first advance pops the confirmation entry, the second the entry beneath it, whose
        // followers are queued in between.
        advance();
        if (!m_queue.empty()) queueFollowing(FindScreen(m_queue.head().screen));
        advance();
    } else {
        // Every other command, skip commands included, rejects the answer: nothing is recorded,
        // and only the confirmation entry is popped.
        resetScreen(screen);
        advance();
    }
}

// A screen gives one sort of answer: a scale rules out inputs, and an input rules out boxes.
// Without confirmation only the first chosen box is recorded, by "arvo" or else its text; with it,
// every chosen box that has an "arvo".
void Questionnaire::recordAnswerOf(Atom* screen, bool confirmed) {
    if (!screen) return;
    Node** answers = &App().AnswerTree;
    const std::vector<Atom*> scales = AreasOf(screen, AreaKind::kScale);
    if (!scales.empty()) {
        // Only a value tapped on this screen is its answer, never one left from another.
        const char* id = screenId(screen);
        if (m_scale && id && m_scale->screen == id && m_scale->index < scales.size()) {
            Atom* line = scales[m_scale->index];
            RecordAnswer(answers, line, ValueIn(line, "nimi"), scaleText(m_scale->value).c_str());
        }
        return;
    }
    const std::vector<Atom*> inputs = AreasOf(screen, AreaKind::kInput);
    if (!inputs.empty()) {
        if (const char* text = inputBuffer(inputs.front())) RecordAnswer(answers, inputs.front(), ValueIn(inputs.front(), "nimi"), text);
        return;
    }
    for (Atom* choice : AreasOf(screen, AreaKind::kChoice)) {
        if (!IsChosen(choice)) continue;
        const char* value = ValueIn(choice, "arvo");
        if (confirmed && !value) continue;
        const std::string text = value ? value : AreaText(choice);
        RecordAnswer(answers, choice, ValueIn(choice, "nimi"), text.c_str());
        if (!confirmed) break;
    }
    // The occasion is not recorded here; it is kept for later pain marks and for recordExtras.
    // Only the first chosen box counts.
    for (Atom* choice : AreasOf(screen, AreaKind::kMeasurementChoice)) {
        if (!IsChosen(choice)) continue;
        if (confirmed) {
            const char* name = ValueIn(choice, "nimi");
            m_occasion = name ? name : "";
        } else {
            m_occasion = AreaText(choice);
        }
        break;
    }
}

// Adds values the patient does not enter: today's date or the occasion, "M1" if none was chosen.
// Blocks with another "alkuarvo" are skipped.
void Questionnaire::recordExtras(Atom* screen) {
    for (Atom* extra : BlocksOf(screen, L1("lisätieto"))) {
        const char* start = ValueIn(extra, "alkuarvo");
        if (!start) continue;
        std::string value;
        if (std::strcmp(start, "date") == 0) value = m_seams.today();
        else if (std::strcmp(start, "mittauskerta") == 0) value = m_occasion.empty() ? "M1" : m_occasion;
        else continue;
        RecordAnswer(&App().AnswerTree, extra, ValueIn(extra, "nimi"), value.c_str());
    }
}

void Questionnaire::resetScreen(Atom* screen) {
    for (AreaKind kind : {AreaKind::kChoice, AreaKind::kMeasurementChoice})
        for (Atom* area : AreasOf(screen, kind)) SetChosen(area, false);
    resetInputsOf(screen, false);
}

// A correction on a pain drawing clears that drawing's marks, and only those: a tap on a
// scale or a box of another screen leaves the patient's drawing alone.
void Questionnaire::removeMarksOf(Atom* screen) {
    // The sub-screen is included because a tap that reaches it can record marks on its pictures
    // too.
    for (Atom* s : {screen, SubScreenOf(screen)})
        for (Atom* picture : AreasOf(s, AreaKind::kPicture)) RemovePainMarks(&App().AnswerTree, picture);
}

void Questionnaire::queueFollowing(Atom* screen) {
    if (!screen) return;
    for (const std::string& id : valuesFrom(screen, "seuraava")) m_queue.next(id, id);
}

// Followers of chosen boxes go two ways: "seuraava heti" through next, like a screen's own
// followers, and "seuraava" through tail.
void Questionnaire::queueChosen(Atom* screen) {
    for (AreaKind kind : {AreaKind::kChoice, AreaKind::kMeasurementChoice}) {
        for (Atom* area : AreasOf(screen, kind)) {
            if (!IsChosen(area)) continue;
            for (const std::string& id : valuesFrom(area, "seuraava heti")) m_queue.next(id, id);
            for (const std::string& id : valuesFrom(area, "seuraava")) m_queue.tail(id, id);
        }
    }
}

// Chosen boxes extend the queue before the pop, so their screens are in place when the next head
// is read. A screen that is its own top is read once, or its followers would be queued twice.
void Questionnaire::advance() {
    if (m_queue.empty()) return;
    const QueueEntry head = m_queue.head();
    Atom* top = FindScreen(head.top);
    Atom* screen = FindScreen(head.screen);
    queueChosen(top);
    if (screen != top) queueChosen(screen);
    m_queue.popHead();
    m_scale.reset();
}

void Questionnaire::flush() {
    if (App().AnswerTree) {
        // Ownership moves to m_unsent before sending, so a failed send keeps the answers and the
        // next patient starts with an empty tree.
        m_unsent.push_back(App().AnswerTree);
        App().AnswerTree = nullptr;
    }
    sendUnsent();
    ForEachChoiceArea(&clearChoice);
    resetEveryInput();
    m_occasion.clear();
}

// Sends the oldest first and stops at the first failure, which keeps the order. A tree is released
// only after send has returned 1.
size_t Questionnaire::sendUnsent() {
    while (!m_unsent.empty()) {
        if (!m_seams.send || m_seams.send(m_unsent.front()) != 1) break;
        ReleaseChain(m_unsent.front());
        m_unsent.erase(m_unsent.begin());
    }
    // Logs only when the backlog has grown: a retry that leaves one waiting adds no line, a second
    // failed questionnaire does.
    if (m_unsent.size() > m_loggedUnsent)
        AppendToLog(L1("kysely: vastauksia ei voitu lähettää hakemistoon viesti; ") + std::to_string(m_unsent.size()) +
                    L1(" kyselyä odottaa seuraavaa lähetystä\r\n"));
    m_loggedUnsent = m_unsent.size();
    return m_unsent.size();
}

void Questionnaire::dropUnsent() {
    for (Node* answers : m_unsent) ReleaseChain(answers);
    m_unsent.clear();
    // Back to zero, so that the next failure is logged again.
    m_loggedUnsent = 0;
}

}  // namespace taskora
