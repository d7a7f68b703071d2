/*
 * Builds a QFont for a requested font and reports its measurements as TextMetrics. ResolveFont
 * answers from a static cache and calls build only for a request it does not hold. The build fixes
 * the pixel size first and then measures the result with AverageCharWidth to find the stretch, so
 * that order matters. MetricsOf uses the same average, which keeps the reported width in step with
 * the stretch.
 */
#include "platform/qt/fonts.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "core/native_path.h"

namespace taskora {
namespace {

constexpr int kLargestFont = 4000;
const char* const kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Known Windows face names are matched without regard to case. An empty name gets the sans family,
// and an unlisted one is passed on for Qt to match.
QString familyFor(const std::string& face) {
    struct Twin { const char* windowsFace; const char* family; };
    static const Twin twins[] = {
        {"Arial", "Liberation Sans"}, {"Helv", "Liberation Sans"}, {"Helvetica", "Liberation Sans"},
        {"MS Sans Serif", "Liberation Sans"}, {"System", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"}, {"Tms Rmn", "Liberation Serif"},
        {"Courier New", "Liberation Mono"}, {"Courier", "Liberation Mono"},
    };
    for (const auto& t : twins)
        if (SameNameIgnoringCase(face, t.windowsFace)) return t.family;
    return face.empty() ? QString("Liberation Sans") : QString::fromLatin1(face.c_str());
}

QFont build(const Font& f) {
    QFont q(familyFor(f.face));
    q.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferMatch));
    q.setHintingPreference(QFont::PreferNoHinting);
    // Weight 0 means normal; other values are held within 100 to 900, so 1000 becomes 900.
    q.setWeight(static_cast<QFont::Weight>(std::clamp(f.weight == 0 ? FW_NORMAL : f.weight, 100, 900)));
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setStrikeOut(f.strikeOut);
    q.setKerning(false);
    int height = f.height == 0 ? 16 : f.height;
    double pixelSize = std::fabs(static_cast<double>(height));
    // The cell is measured on a probe at 100 pixels and scaled. If ascent and descent add up to
    // 115 there, a height of 23 gives 23 * 100 / 115 = 20 pixels. A negative height skips this, so
    // -20 gives 20 pixels directly.
    if (height > 0) {
        // A positive height is the whole cell (ascent + descent), a negative one the em.
        QFont probe = q;
        probe.setPixelSize(100);
        QFontMetricsF fm(probe);
        double cell = fm.ascent() + fm.descent();
        if (cell > 0) pixelSize = height * 100.0 / cell;
    }
    // A size from a definition file can be anything; glyphs beyond a page's height would
    // only cost memory.
    q.setPixelSize(std::clamp(static_cast<int>(std::lround(std::min(pixelSize, 1e6))), 1, kLargestFont));
    // Stretch is a percentage of the natural width: a requested 6 against a natural average of 8
    // gives 75. A width of zero or less keeps the natural width.
    if (f.width > 0) {
        double natural = AverageCharWidth(q);
        if (natural > 0) q.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * f.width / natural)), 1, 4000));
    }
    return q;
}

}  // namespace

double AverageCharWidth(const QFont& font) {
    QFontMetricsF fm(font);
    return fm.horizontalAdvance(QString::fromLatin1(kLetters)) / 52.0;
}

QFont ResolveFont(const Font& f) {
    using Key = std::tuple<int, int, int, bool, bool, bool, std::string>;
    static std::map<Key, QFont> cache;
    // The key must hold each field that build reads, or two different requests would share one
    // font.
    Key key{f.height, f.width, f.weight, f.italic, f.underline, f.strikeOut, f.face};
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    // The whole cache is dropped when a new request finds more than 256 entries. Callers hold
    // their own QFont copies, so clearing does not affect them.
    if (cache.size() > 256) cache.clear();
    QFont q = build(f);
    cache.emplace(key, q);
    return q;
}

TextMetrics MetricsOf(const QFont& font, const Font& requested) {
    QFontMetrics fm(font);
    TextMetrics m;
    m.tmAscent = fm.ascent();
    m.tmDescent = fm.descent();
    m.tmHeight = m.tmAscent + m.tmDescent;
    // The part of the cell above the em size: ascent 18 and descent 5 with a pixel size of 20
    // leave 3. The font needs a size set in pixels, as ResolveFont gives it.
    m.tmInternalLeading = std::max(0, m.tmHeight - font.pixelSize());
    m.tmExternalLeading = std::max(0, fm.leading());
    m.tmAveCharWidth = static_cast<int>(std::lround(AverageCharWidth(font)));
    m.tmMaxCharWidth = fm.maxWidth();
    m.tmWeight = requested.weight == 0 ? FW_NORMAL : requested.weight;
    return m;
}

}  // namespace taskora
