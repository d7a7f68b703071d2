// Job text from anywhere (files, the instrument line): the scanner must never read past the
// text, and reading it in pieces must give what reading it whole gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/app_context.h"
#include "core/node.h"
#include "output/survey/job_file.h"
#include "output/survey/survey_points.h"
#include "output/survey/survey_view.h"

using namespace taskora;

namespace {

bool samePoints(Node* a, Node* b) {
    SurveyPoint* p = FirstSurveyPoint(a);
    SurveyPoint* q = FirstSurveyPoint(b);
    for (; p && q; p = NextSurveyPoint(p), q = NextSurveyPoint(q)) {
        auto same = [](double x, double y) { return x == y || (x != x && y != y); };
        if (p->pointNumber != q->pointNumber || p->pointType != q->pointType || p->lineFlag != q->lineFlag ||
            !same(p->x, q->x) || !same(p->y, q->y) || !same(p->z, q->z) || !same(p->value6, q->value6))
            return false;
    }
    return !p && !q;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    int count = readJobText(text.c_str());
    if (count != CountSurveyPoints(App().SurveyPoints)) std::abort();

    // The whole text as the file reader takes it (a zero byte read as a blank), then the
    // same text in pieces cut after line ends, as the file reader feeds it.
    JobTextReader whole;
    whole.feed(text.c_str(), text.size());
    whole.finish();
    Node* wholePoints = whole.take();
    JobTextReader reader;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) < 32 && text[i] != 0 && (i * 7 + size) % 3 == 0) {
            std::string piece = text.substr(start, i + 1 - start);
            if (!reader.feed(piece.c_str(), piece.size())) break;
            start = i + 1;
        }
    if (start < text.size()) {
        std::string piece = text.substr(start);
        reader.feed(piece.c_str(), piece.size());
    }
    reader.finish();
    Node* pieces = reader.take();
    if (!samePoints(pieces, wholePoints)) std::abort();
    ReleaseChain(pieces);
    ReleaseChain(wholePoints);

    // Whatever was read can be laid out and searched.
    MapView view;
    refitView(view, App().SurveyPoints);
    layoutMapPoints(view, App().SurveyPoints, 640, 480);
    NearestPointIndex index;
    index.build(App().SurveyPoints);
    if (index.nearest(0, 0) != NearestVisiblePointByScan(App().SurveyPoints, 0, 0)) std::abort();
    char info[256];
    FormatMapInfoText(info, sizeof info, 0, 0, index.nearest(0, 0), view.drawnCount);

    ClearSurveyPoints();
    return 0;
}
