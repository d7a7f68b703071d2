// The logic of the pen questionnaire, without a window: which screens are up, what a tap
// does (scale lines, choice boxes, the keypad and its masks, pain marks on the body
// figures), the commands of the keys ("JATKA", "KORJAA" ...), the queue of screens that the
// answers extend, the answers' tree and the sending of a finished questionnaire. The
// window replays what it yields; the sending is its seam.
//
// Answers are never thrown away for want of a way out: a questionnaire whose message could
// not be put in place waits, in the order it was finished, for the next flush screen.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "forms/questionnaire/screen_areas.h"
#include "forms/questionnaire/screen_queue.h"
#include "platform/geometry.h"
#include "platform/window_handle.h"

namespace taskora {

struct Atom;
struct Node;

// The commands of keys with "varmistus" that move on without recording an answer.
bool IsSkipCommand(const std::string& command);

struct TapEffects {
    struct Redraw {
        AreaKind kind;
        Atom* area;
    };
    struct Mark {
        std::string text;  // Latin-1
        Point at;
        int textHeight = 0;
    };
    std::vector<Redraw> redraw;  // areas to clear to white and draw again, in order
    std::vector<Mark> marks;     // pain marks to draw where they were tapped
    Atom* drawOver = nullptr;    // a confirmation to draw over the screen at once
    bool repaint = false;        // the whole window
    bool close = false;          // no screen takes taps: the window closes
};

class Questionnaire {
public:
    struct Seams {
        // Puts the answers into a message for the clinic: 1 when the file is in place.
        std::function<int(Node* answers)> send;
        std::function<std::string()> today;  // day.month.year
        WindowHandle owner = kNoWindow;      // of the INFO boxes
    };
    explicit Questionnaire(Seams seams);
    ~Questionnaire();
    Questionnaire(const Questionnaire&) = delete;
    Questionnaire& operator=(const Questionnaire&) = delete;

    // The window opens: the queue holds only ("startup", "startup"), no answers.
    void open();
    // Enter or Space: back to "startup"; the answers stay unless discarded first.
    void restart();
    // Whether answers of the questionnaire under way have been collected.
    bool hasAnswers() const;
    // Throws the collected answers away and sets every choice box, input buffer, the
    // measurement occasion and the scale back, for the next patient.
    void discardAnswers();

    // The screens to show now: the head's screen (undefined heads are passed over), its
    // sub-screen and the confirmation over it. Showing a "flush" screen sends the answers,
    // unless sending is false (a screen printed on paper sends nothing).
    struct Shown {
        Atom* screen = nullptr;
        Atom* sub = nullptr;
        Atom* top = nullptr;  // only when a confirmation is up
    };
    Shown show(bool sending = true);

    // A tap at p on the screen shown with scales.
    TapEffects tap(Point p, const Scales& scales);

    // The mark of a scale area: the value tapped on it since its screen came up.
    std::optional<double> scaleMark(Atom* scale) const;
    const std::string& occasion() const { return m_occasion; }

    // Finished questionnaires whose message is still to be put in place.
    size_t unsentCount() const { return m_unsent.size(); }
    // Tries to send them again; yields how many wait still.
    size_t sendUnsent();
    // Releases them (the user closed the window knowing they are lost).
    void dropUnsent();

    ScreenQueue& queue() { return m_queue; }
    void setOwner(WindowHandle owner) { m_seams.owner = owner; }

private:
    bool tapScreen(Atom* screen, Atom* top, Point p, const Scales& scales, TapEffects& fx, std::string& command);
    bool tapScale(Atom* screen, Point p, const Scales& scales, TapEffects& fx);
    bool tapChoices(Atom* screen, AreaKind kind, Point p, const Scales& scales, TapEffects& fx);
    bool tapKeys(Atom* screen, Atom* top, Point p, const Scales& scales, TapEffects& fx, std::string& command);
    void tapPictures(Atom* screen, Point p, const Scales& scales, TapEffects& fx);
    void runCommand(const std::string& command, TapEffects& fx);
    void recordAnswerOf(Atom* screen, bool confirmed);
    void recordExtras(Atom* screen);
    void resetScreen(Atom* screen);
    void removeMarksOf(Atom* screen);
    void queueFollowing(Atom* screen);
    void queueChosen(Atom* screen);
    void advance();
    void flush();
    void showInfo(Atom* area);

    Seams m_seams;
    ScreenQueue& m_queue;
    std::string m_occasion;
    // The scale tapped on the screen on display: which one and the value it gave.
    struct ScaleTap {
        std::string screen;
        size_t index = 0;
        double value = 0;
    };
    std::optional<ScaleTap> m_scale;
    std::vector<Node*> m_unsent;
    size_t m_loggedUnsent = 0;
};

}  // namespace taskora
