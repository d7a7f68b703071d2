// What the questionnaire tests share: screens written as definition text from small
// pieces, a questionnaire whose sending is recorded, and taps given in millimetres of the
// design page at five pixels a millimetre across and two down.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/definition_writer.h"
#include "core/latin1.h"
#include "core/node.h"
#include "forms/questionnaire/questionnaire.h"
#include "tests/support/shell/shell_support.h"
#include "tests/support/tree_text.h"

namespace taskora::test {

// An area block: name, geometry in millimetres and further keys (UTF-8 "key = \"value\"" lines).
inline std::string Area(const std::string& name, double x, double y, double w, double h, const std::string& keys = "") {
    auto n = [](double v) { return std::to_string(v); };
    return " " + name + " {\n  vasen x = \"" + n(x) + "\"\n  ylä y = \"" + n(y) + "\"\n  leveys = \"" + n(w) +
           "\"\n  korkeus = \"" + n(h) + "\"\n  fontsize = \"4\"\n" + keys + " }\n";
}
inline std::string Key(const std::string& text, double x, double y, bool command = true, double w = 20, double h = 20) {
    return Area("koodinäppäin", x, y, w, h, "  teksti = \"" + text + "\"\n" + (command ? "  varmistus = \"k\"\n" : ""));
}
inline std::string Screen(const std::string& id, const std::string& body, const std::string& keys = "") {
    return "näyttö {\n tunniste = \"" + id + "\"\n" + keys + body + "}\n";
}
inline std::string Next(const std::string& id) { return " seuraava = \"" + id + "\"\n"; }

class QuestionnaireTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        m_sent.clear();
        m_sendResult = 1;
    }
    void TearDown() override {
        m_q.reset();
        EmptyAnswersForTest();
        ShellTest::TearDown();
    }
    // Loads the screens (UTF-8 definition text) and opens a questionnaire on them.
    Questionnaire& open(const std::string& screens) {
        loadText(screens);
        Questionnaire::Seams seams;
        seams.send = [this](Node* answers) {
            m_sent.push_back(ToUtf8(DescribeTree(answers)));
            return m_sendResult;
        };
        seams.today = [] { return std::string("24.12.2026"); };
        m_q = std::make_unique<Questionnaire>(seams);
        m_q->open();
        return *m_q;
    }
    Point at(double xMm, double yMm) const { return {static_cast<int>(xMm * 5), static_cast<int>(yMm * 2)}; }
    TapEffects tap(double xMm, double yMm) { return m_q->tap(at(xMm, yMm), m_scales); }
    // The head as "screen" or "screen/top" after showing it.
    std::string shown() {
        Questionnaire::Shown s = m_q->show();
        const QueueEntry& head = m_q->queue().head();
        (void)s;
        return ToUtf8(head.confirmation() ? head.screen + "/" + head.top : head.screen);
    }
    std::string answers() const { return ToUtf8(DescribeTree(App().AnswerTree)); }
    static void EmptyAnswersForTest() { App().AnswerTree = ReleaseChain(App().AnswerTree); }

    Scales m_scales{5, 2, 2};
    std::unique_ptr<Questionnaire> m_q;
    std::vector<std::string> m_sent;
    int m_sendResult = 1;
};

}  // namespace taskora::test
