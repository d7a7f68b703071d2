// Draws the body figures of the clinical editions' pain drawings: a human outline from the
// front ("etuukko.bmp") and from the back ("takaukko.bmp"), black on white, written as
// 8-bit device-independent bitmaps (Windows 3 header, a full table of 256 greys, rows
// bottom-up), the kind of picture the program loads.
//
//   body_figures DIR      writes DIR/etuukko.bmp and DIR/takaukko.bmp
//
// The outline is the edge of a union of simple shapes (head, neck, trunk, arms, hands, legs,
// feet), symmetric about the middle; the front adds a face, collarbones and a navel, the
// back a spine, shoulder blades and the buttocks.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 440;
constexpr double kMiddle = kWidth / 2.0;
constexpr uint8_t kPaper = 0;  // table entry 0 is white, 255 black
constexpr uint8_t kInk = 255;

struct Point {
    double x, y;
};

double distanceToSegment(Point p, Point a, Point b, double* along = nullptr) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    if (along) *along = t;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// A limb: a segment whose thickness runs from r0 at a to r1 at b.
struct Limb {
    Point a, b;
    double r0, r1;
    bool contains(Point p) const {
        double t = 0;
        const double d = distanceToSegment(p, a, b, &t);
        return d <= r0 + (r1 - r0) * t;
    }
};

struct Ellipse {
    Point centre;
    double rx, ry;
    bool contains(Point p) const {
        const double u = (p.x - centre.x) / rx, v = (p.y - centre.y) / ry;
        return u * u + v * v <= 1;
    }
};

bool insidePolygon(Point p, const std::vector<Point>& polygon) {
    bool inside = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point a = polygon[i], b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

Point mirrored(Point p) { return {2 * kMiddle - p.x, p.y}; }

// The left half of the body (as seen); the right half is its mirror image.
bool insideLeftHalf(Point p) {
    static const std::vector<Point> trunk = {
        {100, 76}, {88, 78}, {70, 84}, {56, 92}, {52, 104}, {58, 130}, {63, 155},
        {66, 185}, {64, 215}, {62, 240}, {70, 252}, {100, 262},
    };
    static const Limb limbs[] = {
        {{100, 56}, {100, 84}, 11, 12},   // neck
        {{56, 100}, {42, 182}, 11, 9},    // upper arm
        {{42, 182}, {33, 258}, 9, 6.5},   // forearm
        {{84, 244}, {81, 338}, 18, 12},   // thigh
        {{81, 338}, {83, 414}, 12, 7},    // shin
    };
    static const Ellipse ellipses[] = {
        {{100, 34}, 21, 27},  // head
        {{31, 276}, 8, 17},   // hand
        {{78, 424}, 13, 7},   // foot
    };
    if (p.x <= kMiddle && insidePolygon(p, trunk)) return true;
    for (const Limb& l : limbs)
        if (l.contains(p)) return true;
    for (const Ellipse& e : ellipses)
        if (e.contains(p)) return true;
    return false;
}

bool insideBody(Point p) { return insideLeftHalf(p) || insideLeftHalf(mirrored(p)); }

using Picture = std::vector<uint8_t>;  // kWidth * kHeight entries, top row first

void put(Picture& picture, int x, int y) {
    if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) picture[size_t(y) * kWidth + x] = kInk;
}

// The edge of the body, two pixels wide, just inside it.
Picture outline() {
    std::vector<bool> inside(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) inside[size_t(y) * kWidth + x] = insideBody({x + 0.5, y + 0.5});
    auto in = [&](int x, int y) { return x >= 0 && y >= 0 && x < kWidth && y < kHeight && inside[size_t(y) * kWidth + x]; };
    Picture picture(size_t(kWidth) * kHeight, kPaper);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (!in(x, y)) continue;
            bool edge = false;
            for (int dy = -2; dy <= 2 && !edge; ++dy)
                for (int dx = -2; dx <= 2 && !edge; ++dx)
                    if (dx * dx + dy * dy <= 4 && !in(x + dx, y + dy)) edge = true;
            if (edge) put(picture, x, y);
        }
    return picture;
}

// A detail line of the given half-thickness, drawn on both sides when mirror is set.
void line(Picture& picture, Point a, Point b, bool mirror = true, double halfWidth = 0.7) {
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Point p{x + 0.5, y + 0.5};
            if (distanceToSegment(p, a, b) <= halfWidth || (mirror && distanceToSegment(p, mirrored(a), mirrored(b)) <= halfWidth))
                put(picture, x, y);
        }
}

// An arc of the ellipse around centre from angle `from` to `to` (radians, 0 to the right,
// growing downwards), as short lines.
void arc(Picture& picture, Point centre, double rx, double ry, double from, double to, bool mirror = true) {
    const int steps = 24;
    for (int i = 0; i < steps; ++i) {
        const double t0 = from + (to - from) * i / steps, t1 = from + (to - from) * (i + 1) / steps;
        line(picture, {centre.x + rx * std::cos(t0), centre.y + ry * std::sin(t0)},
             {centre.x + rx * std::cos(t1), centre.y + ry * std::sin(t1)}, mirror);
    }
}

Picture front() {
    Picture p = outline();
    const double pi = std::acos(-1.0);
    arc(p, {92, 30}, 3, 2, 0, 2 * pi);                       // eyes
    line(p, {100, 33}, {98, 42}, false);                      // nose
    arc(p, {100, 44}, 7, 4, 0.15 * pi, 0.85 * pi, false);     // mouth
    line(p, {100, 88}, {72, 92});                             // collarbones
    arc(p, {100, 186}, 2, 2, 0, 2 * pi, false);               // navel
    arc(p, {84, 124}, 11, 7, 0.15 * pi, 0.85 * pi);          // chest
    arc(p, {81, 338}, 5, 4, 0.9 * pi, 2.1 * pi);              // knees
    return p;
}

Picture back() {
    Picture p = outline();
    const double pi = std::acos(-1.0);
    arc(p, {100, 30}, 19, 14, 1.1 * pi, 1.9 * pi, false);     // hairline
    line(p, {100, 86}, {100, 236}, false);                    // spine
    arc(p, {80, 118}, 12, 20, 0.55 * pi, 1.45 * pi);          // shoulder blades
    line(p, {100, 236}, {100, 258}, false);                   // cleft of the buttocks
    arc(p, {86, 244}, 14, 10, 0.1 * pi, 0.9 * pi);            // buttocks
    arc(p, {81, 342}, 5, 3, 0.1 * pi, 0.9 * pi);              // backs of the knees
    return p;
}

void putLittle(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

bool writeBitmap(const std::string& path, const Picture& picture) {
    const uint32_t tableSize = 256 * 4;
    const uint32_t stride = (kWidth + 3) / 4 * 4;
    const uint32_t imageSize = stride * kHeight;
    const uint32_t bitsOffset = 14 + 40 + tableSize;
    std::string out = "BM";
    putLittle(out, bitsOffset + imageSize, 4);
    putLittle(out, 0, 4);
    putLittle(out, bitsOffset, 4);
    putLittle(out, 40, 4);
    putLittle(out, kWidth, 4);
    putLittle(out, kHeight, 4);
    putLittle(out, 1, 2);
    putLittle(out, 8, 2);
    putLittle(out, 0, 4);
    putLittle(out, imageSize, 4);
    putLittle(out, 3780, 4);  // 96 dots per inch
    putLittle(out, 3780, 4);
    putLittle(out, 256, 4);
    putLittle(out, 0, 4);
    for (int i = 0; i < 256; ++i) {
        const char grey = static_cast<char>(255 - i);
        out += grey;
        out += grey;
        out += grey;
        out += '\0';
    }
    for (int y = kHeight - 1; y >= 0; --y) {
        out.append(reinterpret_cast<const char*>(picture.data()) + size_t(y) * kWidth, kWidth);
        out.append(stride - kWidth, static_cast<char>(kPaper));
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: body_figures DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    if (!writeBitmap(dir + "/etuukko.bmp", front()) || !writeBitmap(dir + "/takaukko.bmp", back())) {
        std::fprintf(stderr, "body_figures: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
