// The front end's art: a small anti-aliased painter (shapes sampled 4 x 4
// times a pixel, laid over each other) and the pictures drawn with it.
#include "mkfeart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "mkfeface.h"
#include "mksheet.h"

namespace {

// A colour everywhere (a fill's colour is a function of the position).
struct Flat {
    uint32_t c;
    uint32_t operator()(double, double) const { return c; }
};

uint8_t chan(uint32_t c, int shift)
{
    return (uint8_t)(c >> shift);
}

uint32_t argb(int a, int r, int g, int b)
{
    auto k = [](int v) { return (uint32_t)std::clamp(v, 0, 255); };
    return k(a) << 24 | k(r) << 16 | k(g) << 8 | k(b);
}

// c scaled towards white (f > 0) or black (f < 0).
uint32_t shade(uint32_t c, double f)
{
    auto one = [&](int shift) {
        const double v = chan(c, shift);
        return (int)(f >= 0 ? v + (255 - v) * f : v * (1 + f));
    };
    return argb(chan(c, 24), one(16), one(8), one(0));
}

uint32_t mix(uint32_t a, uint32_t b, double t)
{
    auto one = [&](int shift) { return (int)(chan(a, shift) * (1 - t) + chan(b, shift) * t + 0.5); };
    return argb(one(24), one(16), one(8), one(0));
}

bool goldLike(uint32_t c)
{
    return chan(c, 16) > 200 && chan(c, 8) > 160 && chan(c, 0) < 120;
}

double distance(double x0, double y0, double x1, double y1)
{
    return std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
}

// A rectangle of a picture, in pixels.
struct Area {
    double x0 = -1e9, y0 = -1e9, x1 = 1e9, y1 = 1e9;
};

struct Paint {
    int w, h;
    std::vector<uint32_t> px;
    Paint(int width, int height) : w(width), h(height), px((size_t)width * (size_t)height, 0) {}

    // Source over destination, both unpremultiplied.
    void blend(int x, int y, uint32_t c, double cover)
    {
        if (x < 0 || y < 0 || x >= w || y >= h || cover <= 0)
            return;
        uint32_t& d = px[(size_t)y * (size_t)w + (size_t)x];
        const double as = chan(c, 24) / 255.0 * cover, ad = chan(d, 24) / 255.0;
        const double ao = as + ad * (1 - as);
        if (ao <= 0)
            return;
        auto one = [&](int shift) { return (int)((chan(c, shift) * as + chan(d, shift) * ad * (1 - as)) / ao + 0.5); };
        d = argb((int)(ao * 255 + 0.5), one(16), one(8), one(0));
    }
    // Shapes and colours are functions of the position (x, y) in pixels;
    // 'area' bounds what the shape can reach (default: all of the picture).
    template <class In, class Col>
    void fill(const In& in, const Col& colour, Area area = {})
    {
        const int ya = std::max(0, (int)std::floor(area.y0)), yb = std::min(h, (int)std::ceil(area.y1) + 1);
        const int xa = std::max(0, (int)std::floor(area.x0)), xb = std::min(w, (int)std::ceil(area.x1) + 1);
        for (int y = ya; y < yb; ++y)
            for (int x = xa; x < xb; ++x) {
                int hits = 0;
                for (int j = 0; j < 4; ++j)
                    for (int i = 0; i < 4; ++i)
                        hits += in(x + (i + 0.5) / 4, y + (j + 0.5) / 4);
                if (hits)
                    blend(x, y, colour(x + 0.5, y + 0.5), hits / 16.0);
            }
    }
    template <class In>
    void fill(const In& in, uint32_t colour, Area area = {})
    {
        fill(in, Flat{colour}, area);
    }
    // A coverage map (0..255) at (ox, oy) in one colour.
    void cover(const std::vector<uint8_t>& map, int mw, int ox, int oy, uint32_t colour)
    {
        const int mh = mw ? (int)(map.size() / (size_t)mw) : 0;
        for (int y = 0; y < mh; ++y)
            for (int x = 0; x < mw; ++x)
                blend(ox + x, oy + y, colour, map[(size_t)y * (size_t)mw + (size_t)x] / 255.0);
    }
    // Text in the face, its capitals centred on (cx, cy).
    void text(const std::string& s, int scale, double cx, double cy, uint32_t colour, int gap = 1)
    {
        int tw = 0;
        const std::vector<uint8_t> map = mkfeface_text(s, scale, gap, tw);
        const double capMiddle = (MKFE_BASELINE - 4.5) * scale;
        cover(map, tw * scale, (int)std::floor(cx - tw * scale / 2.0 + 0.5), (int)std::floor(cy - capMiddle + 0.5),
              colour);
    }
    SheetShape shape(const std::string& name) const
    {
        SheetShape s;
        s.name = name;
        s.width = w;
        s.height = h;
        s.argb = px;
        return s;
    }
};

auto roundRect(double x0, double y0, double x1, double y1, double r)
{
    return [=](double x, double y) {
        if (x < x0 || x > x1 || y < y0 || y > y1)
            return false;
        const double cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
    };
}

auto ellipse(double cx, double cy, double rx, double ry)
{
    return [=](double x, double y) { return (x - cx) * (x - cx) / (rx * rx) + (y - cy) * (y - cy) / (ry * ry) <= 1; };
}

auto polygon(std::vector<double> pts)
{
    return [pts](double x, double y) {
        bool in = false;
        const size_t n = pts.size() / 2;
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const double xi = pts[2 * i], yi = pts[2 * i + 1], xj = pts[2 * j], yj = pts[2 * j + 1];
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
                in = !in;
        }
        return in;
    };
}

// A five-pointed star: points on two radii, the first straight up.
auto star(double cx, double cy, double outer, double inner)
{
    static const double C[10] = {0, 0.58778525229247313, 0.95105651629515357, 0.95105651629515357,
                                 0.58778525229247313, 0, -0.58778525229247313, -0.95105651629515357,
                                 -0.95105651629515357, -0.58778525229247313};
    static const double S[10] = {1, 0.80901699437494742, 0.30901699437494742, -0.30901699437494742,
                                 -0.80901699437494742, -1, -0.80901699437494742, -0.30901699437494742,
                                 0.30901699437494742, 0.80901699437494742};
    std::vector<double> pts;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? inner : outer;
        pts.push_back(cx + r * C[i]);
        pts.push_back(cy - r * S[i]);
    }
    return polygon(pts);
}

// Vertical gradient between two colours over [y0, y1].
auto vertical(uint32_t top, uint32_t bottom, double y0, double y1)
{
    return [=](double, double y) { return mix(top, bottom, std::clamp((y - y0) / (y1 - y0), 0.0, 1.0)); };
}

// A bevelled, rounded slab: dark outline, light upper and dark lower
// bevel, a gradient face.
Paint bevel(int w, int h, uint32_t face, double radius, int edge = 2)
{
    Paint p(w, h);
    const double r = radius;
    p.fill(roundRect(0, 0, w, h, r), shade(face, -0.75));
    p.fill(roundRect(1, 1, w - 1, h - 1, r - 1), shade(face, 0.55));
    p.fill(roundRect(1 + edge, 1 + edge, w - 1, h - 1, std::max(r - 1 - edge, 0.5)), shade(face, -0.45));
    p.fill(roundRect(1 + edge, 1 + edge, w - 1 - edge, h - 1 - edge, std::max(r - 1 - edge, 0.5)),
           vertical(shade(face, 0.25), shade(face, -0.2), 1 + edge, h - 1 - edge));
    // The gloss on the upper half.
    p.fill(roundRect(2 + edge, 1 + edge, w - 2 - edge, h / 2.0, std::max(r - 2 - edge, 0.5)),
           vertical(argb(90, 255, 255, 255), argb(10, 255, 255, 255), 1 + edge, h / 2.0));
    return p;
}

// ---- Badges ----

// The shield's outline in unit coordinates (u across, v down).
bool shield(int style, double u, double v)
{
    const double d = std::fabs(u - 0.5);
    switch (style) {
    case 0: {   // heater: straight sides, then converging to a point
        if (v < 0.04 || v > 0.97)
            return false;
        if (v <= 0.5)
            return d <= 0.44;
        const double t = (v - 0.5) / 0.47;
        return d <= 0.44 * (1 - t * t);
    }
    case 1:     // roundel (round in pixels: the caller squares the box)
        return (u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5) <= 0.46 * 0.46;
    case 2: {   // square top, round bottom
        if (v < 0.04 || v > 0.96)
            return false;
        if (v <= 0.6)
            return d <= 0.43;
        const double t = (v - 0.6) / 0.36;
        return d * d <= 0.43 * 0.43 * (1 - t * t);
    }
    default: {  // crest: shoulders and a peak on top, a point below
        const double top = 0.12 - 0.09 * std::max(0.0, 1 - d / 0.16) + (d > 0.34 ? (d - 0.34) * 0.5 : 0);
        if (v < top || v > 0.97)
            return false;
        if (v <= 0.55)
            return d <= 0.44;
        const double t = (v - 0.55) / 0.42;
        return d <= 0.44 * (1 - t * t);
    }
    }
}

// The field's pattern: true where the second colour shows.
bool pattern(int kind, double u, double v)
{
    switch (kind) {
    case 1: return u >= 0.5;
    case 2: return (int)(u * 5) % 2 == 1;
    case 3: return (int)(v * 6) % 2 == 1;
    case 4: return std::fabs(u - v) < 0.14;
    case 5: {
        const double c = 0.72 - std::fabs(u - 0.5) * 0.9;
        return v > c && v < c + 0.16;
    }
    case 6: return (u < 0.5) != (v < 0.45);
    case 7: return std::fabs(u - 0.5) < 0.09 || std::fabs(v - 0.3) < 0.07;
    default: return false;
    }
}

constexpr uint32_t INK = 0xFF141C2C, CREAM = 0xFFF6F0DC, GOLD = 0xFFE8B830, WHITE = 0xFFFFFFFF;

struct BadgeDesign {
    int style, field, emblem;   // emblem 0 star, 1 ball, 2 none
    uint32_t primary, secondary, trim;
    std::string initials;
};

BadgeDesign design(const MkFeTeam& t)
{
    BadgeDesign d;
    d.style = t.id % 4;
    d.field = (t.id * 3 + t.id / 4) % 8;
    d.emblem = (t.id / 2) % 3;
    d.primary = t.primary | 0xFF000000;
    d.secondary = t.secondary | 0xFF000000;
    // Gold trim unless a kit colour is gold-like already.
    d.trim = goldLike(d.primary) || goldLike(d.secondary) ? WHITE : GOLD;
    d.initials = mkfe_initials(t.name);
    return d;
}

// A ball: white with dark patches.
void ball(Paint& p, double cx, double cy, double r)
{
    const Area around{cx - r, cy - r, cx + r, cy + r};
    p.fill(ellipse(cx, cy, r, r), INK, around);
    p.fill(ellipse(cx, cy, r * 0.86, r * 0.86), WHITE, around);
    const double k = r * 0.34;
    p.fill(polygon({cx, cy - k, cx + k * 0.95, cy - k * 0.31, cx + k * 0.59, cy + k * 0.81, cx - k * 0.59,
                    cy + k * 0.81, cx - k * 0.95, cy - k * 0.31}),
           INK, around);
}

Paint badge(const BadgeDesign& d, int w, int h, int textScale)
{
    Paint p(w, h);
    // Round shields sit in a square in the middle of the box.
    const double bw = d.style == 1 ? std::min(w, h) : w, bh = d.style == 1 ? std::min(w, h) : h;
    const double ox = (w - bw) / 2, oy = (h - bh) / 2;
    auto at = [&](double inset) {
        const double k = 1 + 2 * inset / bw;
        return [=, &d](double x, double y) {
            const double u = (x - ox) / bw, v = (y - oy) / bh;
            return shield(d.style, 0.5 + (u - 0.5) * k, 0.5 + (v - 0.5) * k);
        };
    };
    const double unit = bw / 40.0;
    p.fill(at(0), INK);
    p.fill(at(1.5 * unit), d.trim);
    p.fill(at(3 * unit), INK);
    const auto field = at(4 * unit);
    p.fill(field, [&](double x, double y) {
        const double u = (x - ox) / bw, v = (y - oy) / bh;
        return pattern(d.field, u, v) ? d.secondary : d.primary;
    });
    // Emblem above the banner.
    const double ey = oy + bh * 0.25;
    const double r = bh * 0.12;
    if (d.emblem == 0)
        p.fill(star(w / 2.0, ey, r, bh * 0.05), d.trim, {w / 2.0 - r, ey - r, w / 2.0 + r, ey + r});
    else if (d.emblem == 1)
        ball(p, w / 2.0, ey, bh * 0.1);
    // The banner with the initials.
    const double b0 = oy + bh * 0.42, b1 = oy + bh * 0.7;
    p.fill([&](double x, double y) { return y >= b0 && y <= b1 && field(x, y); }, INK, {0, b0, (double)w, b1});
    p.fill([&](double x, double y) { return y >= b0 + unit && y <= b1 - unit && field(x, y); }, CREAM,
           {0, b0, (double)w, b1});
    p.text(d.initials, textScale, w / 2.0, (b0 + b1) / 2, INK);
    // A gloss over the upper part.
    p.fill([&](double x, double y) { return y < b0 && field(x, y); },
           vertical(argb(70, 255, 255, 255), argb(0, 255, 255, 255), oy, b0), {0, 0, (double)w, b0});
    return p;
}

// The backdrop badges' masks: strongest in the middle of the badge, fading
// to the outer edge (left for BBG1, right for BBG2) and to the foot.  A
// faint watermark at most, so the screen's own texts and rows read over it.
Paint filter(bool left)
{
    constexpr double PEAK = 110;
    Paint p(MKFE_BADGEW, MKFE_BADGEH);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const double u = (x + 0.5) / p.w, v = (y + 0.5) / p.h;
            const double across = std::clamp((left ? u : 1 - u) / 0.55, 0.0, 1.0);
            const double down = std::clamp((1 - v) / 0.3, 0.0, 1.0);
            const int m = (int)(PEAK * across * across * (3 - 2 * across) * down + 0.5);
            p.px[(size_t)y * (size_t)p.w + (size_t)x] = argb(m, m, m, m);
        }
    return p;
}

MkFeFile bank(const std::string& name, const std::vector<SheetShape>& shapes)
{
    return MkFeFile{"artingame/fescreens/fsh/" + name + ".fsh", mksheet(shapes)};
}

MkFeFile badgeBank(const std::string& name, const Paint& p)
{
    return bank(name, {p.shape("BADG")});
}

// ---- The shared banks ----

// A quarter turn of points about the middle of a 24 x 24 picture: 1
// clockwise (right to down), -1 the other way (right to up).
std::vector<double> turned(std::vector<double> pts, int turn)
{
    for (size_t i = 0; turn && i + 1 < pts.size(); i += 2) {
        const double x = pts[i], y = pts[i + 1];
        pts[i] = turn > 0 ? 24 - y : y;
        pts[i + 1] = turn > 0 ? x : 24 - x;
    }
    return pts;
}

// The selector arrow pointing right; turned, a list's scroll arrow.
Paint arrow(uint32_t face, int turn = 0)
{
    Paint p(24, 24);
    p.fill(polygon(turned({3, 2, 21, 12, 3, 22, 7, 12}, turn)), INK);
    p.fill(polygon(turned({5.5, 5.5, 17.5, 12, 5.5, 18.5, 8.5, 12}, turn)),
           vertical(shade(face, 0.4), shade(face, -0.3), 5, 19));
    return p;
}

Paint cursor()
{
    Paint p(20, 26);
    const std::vector<double> outline = {1, 1, 1, 20, 5.5, 16, 9, 24, 12.5, 22.5, 9, 15, 15, 15};
    std::vector<double> shadow;
    for (size_t i = 0; i < outline.size(); ++i)
        shadow.push_back(outline[i] + 2);
    p.fill(polygon(shadow), argb(110, 0, 0, 0));
    p.fill(polygon(outline), INK);
    p.fill(polygon({2.6, 4.5, 2.6, 16.4, 5.9, 13.3, 9.4, 21.3, 10.6, 20.8, 7.2, 13.2, 11.4, 13.2}), WHITE);
    return p;
}

Paint plate(uint32_t colour, const char* number)
{
    Paint p = bevel(160, 24, colour, 5);
    p.fill(ellipse(14, 12, 9, 9), INK);
    p.fill(ellipse(14, 12, 7.5, 7.5), WHITE);
    p.text(number, 1, 14.5, 12, INK);
    return p;
}

Paint panel(int w, int h, uint32_t colour)
{
    Paint p(w, h);
    p.fill(roundRect(0, 0, w, h, 8), argb(200, 10, 16, 32));
    p.fill(roundRect(2, 2, w - 2, h - 2, 6), vertical(shade(colour, 0.1), shade(colour, -0.5), 2, h - 2));
    return p;
}

// The sparkle: four soft rays and a bright core on black (it is added).
Paint sparkle()
{
    Paint p(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const double dx = std::fabs(x + 0.5 - 32) / 32, dy = std::fabs(y + 0.5 - 32) / 32;
            const double r2 = dx * dx + dy * dy;
            double v = std::max(0.0, 1 - r2 * 6) + std::max(0.0, 1 - dx * 1.1) * std::max(0.0, 1 - dy * 14) +
                       std::max(0.0, 1 - dy * 1.1) * std::max(0.0, 1 - dx * 14);
            v = std::min(1.0, v);
            const int c = (int)(v * 255 + 0.5);
            p.px[(size_t)y * 64 + (size_t)x] = argb(255, c, c, (int)(c * 0.8 + 0.5));
        }
    return p;
}

Paint barPiece(int w, int part)
{
    Paint p(w, 32);
    const double l = part == 0 ? 0 : -10, r = part == 2 ? w : w + 10;
    p.fill(roundRect(l, 2, r, 30, 8), INK);
    p.fill(roundRect(l + 1, 3, r - 1, 29, 7), vertical(0xFFFFF090, 0xFFE0A010, 3, 29));
    return p;
}

// ---- The conditions' icons: weather, day and night ----

// A sun: a disc and eight rays.
void sun(Paint& p, double cx, double cy, double r)
{
    for (int k = 0; k < 8; ++k) {
        const double a = k * M_PI / 4, c = std::cos(a), s = std::sin(a);
        p.fill([=](double x, double y) {
            const double u = (x - cx) * c + (y - cy) * s, v = -(x - cx) * s + (y - cy) * c;
            return u > r + 1.5 && u < r + 5 && std::fabs(v) < 1.1;
        }, 0xFFFFD040);
    }
    p.fill(ellipse(cx, cy, r, r), [=](double x, double y) { return mix(0xFFFFF0A0, 0xFFF0A020, distance(x, y, cx - 2, cy - 2) / (r + 2)); });
}

// A cloud: three puffs on a flat foot.
void cloud(Paint& p, double cx, double cy, double s, uint32_t top, uint32_t bottom)
{
    auto in = [=](double x, double y) {
        return ellipse(cx - 5 * s, cy + 1 * s, 5 * s, 4 * s)(x, y) || ellipse(cx + 1 * s, cy - 2 * s, 6 * s, 6 * s)(x, y) ||
               ellipse(cx + 6 * s, cy + 1.5 * s, 4.5 * s, 3.5 * s)(x, y) || roundRect(cx - 9 * s, cy, cx + 10 * s, cy + 5 * s, 2.5 * s)(x, y);
    };
    p.fill(in, vertical(top, bottom, cy - 8 * s, cy + 5 * s));
}

// Weather (rain, sunny, clear, snow) and day or night, on a sky that fits.
bool conditionIcon(Paint& p, int n)
{
    const uint32_t day0 = 0xFF58A8F0, day1 = 0xFF2060B8, grey0 = 0xFF8890A0, grey1 = 0xFF4A5264;
    const uint32_t night0 = 0xFF0C1430, night1 = 0xFF1C2C60;
    auto sky = [&](uint32_t a, uint32_t b) { p.fill(roundRect(1.5, 1.5, 30.5, 30.5, 5), vertical(a, b, 1, 31)); };
    switch (n) {
    case 0:   // rain: a dark cloud and slanting drops
        sky(grey0, grey1);
        cloud(p, 15, 12, 1, 0xFFD0D4DC, 0xFF8A90A0);
        for (double x : {8.0, 14.0, 20.0, 26.0})
            p.fill(polygon({x, 19, x + 1.6, 19, x - 1.4, 27, x - 3, 27}), 0xFF80C0FF);
        return true;
    case 1:   // sunny: the sun in a blue sky
        sky(day0, day1);
        sun(p, 16, 16, 6.5);
        return true;
    case 2:   // clear: a small white cloud drifting by a blue sky
        sky(day0, day1);
        cloud(p, 17, 17, 0.9, 0xFFFFFFFF, 0xFFD8E4F0);
        return true;
    case 3:   // snow: a grey sky and flakes
        sky(grey0, grey1);
        for (int k = 0; k < 5; ++k) {
            const double fx = 7 + k * 4.6, fy = 9 + (k % 2) * 9 + (k % 3) * 2.5;
            for (int a = 0; a < 3; ++a) {
                const double c = std::cos(a * M_PI / 3), s = std::sin(a * M_PI / 3);
                p.fill([=](double x, double y) {
                    const double u = (x - fx) * c + (y - fy) * s, v = -(x - fx) * s + (y - fy) * c;
                    return std::fabs(u) < 3.2 && std::fabs(v) < 0.55;
                }, WHITE);
            }
        }
        return true;
    case 9:   // day: the sun over the stand's roof
        sky(day0, day1);
        sun(p, 16, 13, 5.5);
        p.fill(roundRect(2, 24, 30, 30.5, 2), 0xFF2C9C40);
        return true;
    case 10:  // night: a crescent moon, stars and the floodlights
        sky(night0, night1);
        p.fill([](double x, double y) { return ellipse(14, 14, 7, 7)(x, y) && !ellipse(17.5, 11.5, 6, 6)(x, y); },
               0xFFF4F0C8);
        static const double STARS[3][2] = {{24, 8}, {25, 19}, {7, 25}};
        for (const auto& s : STARS)
            p.fill(star(s[0], s[1], 2.2, 0.9), 0xFFFFFFE0);
        return true;
    default:
        return false;
    }
}

Paint icon(int n)
{
    Paint p(32, 32);
    p.fill(roundRect(0, 0, 32, 32, 6), INK);
    if (conditionIcon(p, n))
        return p;
    p.fill(roundRect(1.5, 1.5, 30.5, 30.5, 5), vertical(0xFF3A6FD0, 0xFF10306C, 1, 31));
    switch (n % 7) {
    case 0: ball(p, 16, 16, 10); break;
    case 1: p.fill(star(16, 17, 11, 4.5), GOLD); break;
    case 2:   // a cup
        p.fill(roundRect(9, 6, 23, 19, 5), GOLD);
        p.fill(roundRect(14, 18, 18, 24, 0.5), GOLD);
        p.fill(roundRect(10, 24, 22, 27, 1), GOLD);
        break;
    case 3:   // a shirt
        p.fill(polygon({9, 7, 13, 5, 19, 5, 23, 7, 28, 12, 25, 15, 22, 13, 22, 27, 10, 27, 10, 13, 7, 15, 4, 12}), WHITE);
        p.fill(roundRect(15, 5, 17, 27, 0.5), 0xFFD02020);
        break;
    case 4:   // a whistle
        p.fill(ellipse(13, 18, 7, 7), 0xFFD8D8E0);
        p.fill(roundRect(13, 11, 27, 16, 1), 0xFFD8D8E0);
        p.fill(ellipse(13, 18, 2.5, 2.5), INK);
        break;
    case 5:   // a clock
        p.fill(ellipse(16, 16, 11, 11), WHITE);
        p.fill(roundRect(15, 8, 17, 17, 0.5), INK);
        p.fill(roundRect(15, 15, 22, 17, 0.5), INK);
        break;
    default:  // a pitch
        p.fill(roundRect(6, 5, 26, 27, 1), 0xFF2C9C40);
        p.fill([](double x, double y) { return (std::fabs(y - 16) < 0.6 && x > 6 && x < 26); }, WHITE);
        p.fill([](double x, double y) {
            const double r = distance(x, y, 16, 16);
            return r > 3.4 && r < 4.6;
        }, WHITE);
        break;
    }
    // Numbered: the second row of icons shows its number in a corner.
    if (n >= 7) {
        char t[12];
        snprintf(t, sizeof t, "%d", n - 6);
        p.fill(ellipse(25, 25, 6, 6), 0xFFD02020);
        p.text(t, 1, 25.5, 25, WHITE);
    }
    return p;
}

// The controller screen's pad icons: a game pad, and the keyboard (a pad
// placed with one of the extra bits held, which the keyboard's keys set).
Paint padIcon(bool keyboard)
{
    Paint p(48, 32);
    if (keyboard) {
        p.fill(roundRect(0, 5, 48, 29, 4), INK);
        p.fill(roundRect(1.5, 6.5, 46.5, 27.5, 3), vertical(0xFFE4E6EC, 0xFF9CA2AE, 6, 28));
        for (int row = 0; row < 3; ++row)
            for (int key = 0; key < 7 - (row == 2 ? 2 : 0); ++key) {
                const double x = 5 + key * 5.6 + (row == 2 ? 5.6 : row * 2.0), y = 9 + row * 5.5;
                p.fill(roundRect(x, y, x + 4.4, y + 4.2, 0.8), INK);
            }
        p.fill(roundRect(13, 22.5, 35, 26, 0.8), INK);
        return p;
    }
    p.fill(roundRect(0, 4, 48, 30, 11), INK);
    p.fill(roundRect(1.5, 5.5, 46.5, 28.5, 9.5), vertical(0xFFD0D4DC, shade(0xFFD0D4DC, -0.35), 5, 29));
    p.fill(roundRect(8, 14, 20, 18, 0.8), INK);
    p.fill(roundRect(12, 10, 16, 22, 0.8), INK);
    p.fill(ellipse(32, 19, 3.2, 3.2), 0xFFD02020);
    p.fill(ellipse(39, 14, 3.2, 3.2), 0xFF2050D0);
    return p;
}

Paint logo(int w, int h, int scale)
{
    Paint p(w, h);
    p.fill(roundRect(0, 0, w, h, h / 4.0), INK);
    p.fill(roundRect(2, 2, w - 2, h - 2, h / 4.0 - 2), vertical(0xFFD83020, 0xFF701010, 2, h - 2));
    p.text("KESTO", scale, w / 2.0 + scale, h / 2.0 + scale, argb(160, 0, 0, 0), 2);
    p.text("KESTO", scale, w / 2.0, h / 2.0, GOLD, 2);
    return p;
}

Paint pitch(int w, int h)
{
    Paint p(w, h);
    p.fill([&](double x, double y) { return x >= 0 && y >= 0; },
           [&](double, double y) { return ((int)(y / (h / 8.0)) % 2) ? 0xFF2A8C3A : 0xFF32A044; });
    const double m = w / 16.0;
    auto line = [&](double x0, double y0, double x1, double y1) {
        p.fill([=](double x, double y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }, 0xE0FFFFFF);
    };
    line(m, m, w - m, m + 1);
    line(m, h - m - 1, w - m, h - m);
    line(m, m, m + 1, h - m);
    line(w - m - 1, m, w - m, h - m);
    line(m, h / 2.0 - 0.5, w - m, h / 2.0 + 0.5);
    p.fill([&](double x, double y) {
        const double r = distance(x, y, w / 2.0, h / 2.0);
        return r > w * 0.14 - 0.5 && r < w * 0.14 + 0.5;
    }, 0xE0FFFFFF);
    for (double y0 : {m, h - m - h * 0.14}) {
        line(w * 0.25, y0, w * 0.25 + 1, y0 + h * 0.14);
        line(w * 0.75 - 1, y0, w * 0.75, y0 + h * 0.14);
        line(w * 0.25, y0 == m ? y0 + h * 0.14 - 1 : y0, w * 0.75, y0 == m ? y0 + h * 0.14 : y0 + 1);
    }
    return p;
}

// The choice list's highlight "HI01", the buttons' highlight frames
// HL00..HL09 (brightest at 9, where a highlight starts), the selection
// panel's light GI00..GI14 and its fade GO00..GO05.
std::vector<MkFeFile> highlightBanks()
{
    std::vector<MkFeFile> files;
    Paint hole(46, 38);
    hole.fill([](double x, double y) {
        const bool outer = x >= 0 && y >= 0 && x <= 46 && y <= 38, inner = x > 3 && y > 3 && x < 43 && y < 35;
        return outer && !inner;
    }, GOLD);
    files.push_back(bank("HI01", {hole.shape("HI01")}));
    std::vector<SheetShape> frames;
    for (int n = 0; n < 10; ++n) {
        char name[8];
        snprintf(name, sizeof name, "HL%02d", n);
        frames.push_back(bevel(200, 32, mix(0xFF2458C8, 0xFFF0D040, n / 9.0), 8).shape(name));
    }
    files.push_back(bank("HL01", frames));
    std::vector<SheetShape> light, fade;
    for (int n = 0; n < 15; ++n) {
        Paint p = panel(128, 48, 0xFF20A038);
        const double cx = 8 + n * 8;
        p.fill([cx](double x, double y) { return std::fabs(x - cx) < 6 && y > 3 && y < 45; }, argb(90, 255, 255, 255));
        char name[8];
        snprintf(name, sizeof name, "GI%02d", n);
        light.push_back(p.shape(name));
    }
    for (int n = 0; n < 6; ++n) {
        char name[8];
        snprintf(name, sizeof name, "GO%02d", n);
        fade.push_back(bevel(96, 40, mix(0xFF187828, 0xFF60E078, n / 5.0), 10).shape(name));
    }
    files.push_back(bank("GPAN", light));
    files.push_back(bank("GPFR", fade));
    return files;
}

// The dialogs' art: the bevelled box, its gold frame pieces (corner and
// edge, stretched along the sides), the chosen button's selection frame
// and the progress bar.
MkFeFile dialogArt()
{
    Paint corner(16, 16), edge(16, 16), frame(64, 32);
    corner.fill(roundRect(0, 0, 16, 16, 5), shade(GOLD, -0.55));
    corner.fill(roundRect(1, 1, 15, 15, 4), GOLD);
    corner.fill(roundRect(4, 4, 12, 12, 2), shade(GOLD, -0.35));
    edge.fill(roundRect(0, 0, 16, 16, 0.5), shade(GOLD, -0.55));
    edge.fill(roundRect(1, 1, 15, 15, 0.5), GOLD);
    edge.fill(roundRect(5, 5, 11, 11, 0.5), shade(GOLD, -0.35));
    frame.fill([](double x, double y) {
        const bool inside = x >= 3 && x <= 61 && y >= 3 && y <= 29;
        return x >= 0 && x <= 64 && y >= 0 && y <= 32 && !inside;
    }, 0xFFF8E040);
    return bank("DLG1", {bevel(256, 128, 0xFF1C3470, 10, 3).shape("BOX0"), corner.shape("DC00"),
                         edge.shape("DE00"), frame.shape("DSEL"), bevel(64, 12, 0xFF30B048, 4, 1).shape("DBAR")});
}

// The on-screen keyboard's art: a bevelled slate key cap, the dark panel
// under the keys (and the user panel) and the gold cursor frame.
MkFeFile keyboardArt()
{
    Paint ring(24, 24);
    ring.fill([](double x, double y) {
        const bool inside = x >= 3 && x <= 21 && y >= 3 && y <= 21;
        return x >= 0 && x <= 24 && y >= 0 && y <= 24 && !inside;
    }, argb(255, 250, 210, 40));
    Paint dark(64, 64);
    dark.fill(roundRect(0, 0, 64, 64, 6), argb(235, 12, 16, 26));
    dark.fill(roundRect(2, 2, 62, 62, 5), vertical(0xFF1A2234, 0xFF0C1018, 2, 62));
    return bank("KB01", {bevel(22, 22, 0xFF46506A, 4, 1).shape("KEY0"), dark.shape("KPAN"), ring.shape("KCUR")});
}

// The competition screens' pieces: the team markers (a user's, the
// computer's, left out), the "vs" marker between two teams, the score box,
// the slider's knob and the single-team plate.
MkFeFile competitionArt()
{
    Paint vs = bevel(64, 40, 0xFF202838, 10);
    vs.text("VS", 2, 32, 20, 0xFFF4D030);
    Paint score = bevel(96, 40, 0xFF101820, 6);
    score.fill(roundRect(4, 4, 92, 36, 4), argb(255, 236, 236, 236));
    Paint knob(16, 32);
    knob.fill(roundRect(0, 0, 16, 32, 5), INK);
    knob.fill(roundRect(2, 2, 14, 30, 4), vertical(0xFFFFFFFF, 0xFFB8C0D0, 2, 30));
    return bank("SN01", {bevel(64, 28, 0xFFD0A020, 6).shape("PI01"), bevel(64, 28, 0xFF4A5A78, 6).shape("pr01"),
                         bevel(64, 28, 0xFF30343C, 6).shape("UB00"), vs.shape("VS00"), score.shape("SCBX"),
                         knob.shape("KNOB"), bevel(200, 32, 0xFF30343C, 8).shape("MS00")});
}

// The season lists' pieces: the list arrows pointing up ("UA00".."UA04")
// and down ("DN00".."DN04"), gold to white as they pulse, the corner plates
// beside the heading (plain "PL00", with its arrow "CR00") and the
// calendar's home ("yw02") and away ("PI01") markers.
MkFeFile seasonListArt()
{
    std::vector<SheetShape> s;
    for (int n = 0; n < 5; ++n) {
        const uint32_t face = mix(0xFFF0C020, WHITE, n / 4.0);
        Paint up(24, 16), down(24, 16);
        up.fill(polygon({2, 14, 12, 2, 22, 14}), INK);
        up.fill(polygon({5.5, 12, 12, 4.5, 18.5, 12}), face);
        down.fill(polygon({2, 2, 12, 14, 22, 2}), INK);
        down.fill(polygon({5.5, 4, 12, 11.5, 18.5, 4}), face);
        char name[8];
        snprintf(name, sizeof name, "UA%02d", n);
        s.push_back(up.shape(name));
        snprintf(name, sizeof name, "DN%02d", n);
        s.push_back(down.shape(name));
    }
    Paint corner = bevel(48, 48, 0xFF24407C, 8);
    corner.fill(polygon({14, 10, 34, 24, 14, 38}), GOLD);
    s.push_back(corner.shape("CR00"));
    s.push_back(bevel(48, 48, 0xFF24407C, 8).shape("PL00"));
    // The calendar's home and away markers.
    s.push_back(bevel(64, 24, 0xFFF4D030, 4).shape("yw02"));
    s.push_back(bevel(64, 24, 0xFF2C9040, 4).shape("PI01"));
    return bank("SL01", s);
}

std::vector<MkFeFile> shared()
{
    const uint32_t RED = 0xFFC82820, BLUE = 0xFF2458C8, GREY = 0xFF8A9098;
    std::vector<MkFeFile> files;
    // AT00 at rest; AT00..AT05 the selector arrows' pulse, gold to white;
    // the same up ("AU") and down ("AD") for the squad lists' scroll arrows.
    std::vector<SheetShape> arrows;
    for (int n = 0; n < 6; ++n) {
        const uint32_t face = mix(0xFFF0C020, WHITE, n / 5.0);
        char name[8];
        snprintf(name, sizeof name, "AT%02d", n);
        arrows.push_back(arrow(face).shape(name));
        snprintf(name, sizeof name, "AU%02d", n);
        arrows.push_back(arrow(face, -1).shape(name));
        snprintf(name, sizeof name, "AD%02d", n);
        arrows.push_back(arrow(face, 1).shape(name));
    }
    files.push_back(bank("AR01", arrows));
    files.push_back(bank("BBFL", {filter(true).shape("FILT")}));
    files.push_back(bank("BBFR", {filter(false).shape("FILT")}));
    files.push_back(bank("BI01", {plate(0xFFD02828, "1").shape("YP01"), plate(0xFF2850D8, "2").shape("YP02"),
                                  plate(0xFF20A040, "3").shape("YP03"), plate(0xFFE8C020, "4").shape("YP04")}));
    files.push_back(bank("BI02", {panel(256, 128, 0xFF24407C).shape("BI01"), panel(256, 24, 0xFF3A64B8).shape("BI02")}));
    Paint still(16, 16), pulse(16, 16);
    still.fill(ellipse(8, 8, 5, 5), INK);
    still.fill(ellipse(8, 8, 3.8, 3.8), GOLD);
    pulse.fill(ellipse(8, 8, 7.5, 7.5), argb(120, 255, 220, 80));
    pulse.fill(ellipse(8, 8, 5, 5), WHITE);
    std::vector<SheetShape> buan = {sparkle().shape("star"), still.shape("SA00"), pulse.shape("SW00")};
    // The list-slot marker's pulse, frames SW01..SW10.
    for (int n = 1; n <= 10; ++n) {
        Paint f(16, 16);
        const double r = 5 + 2.5 * std::sin(n * 3.14159265 / 10);
        f.fill(ellipse(8, 8, r, r), argb(120, 255, 220, 80));
        f.fill(ellipse(8, 8, 5, 5), WHITE);
        char name[8];
        snprintf(name, sizeof name, "SW%02d", n);
        buan.push_back(f.shape(name));
    }
    files.push_back(bank("BUAN", buan));
    // The level marks of an attribute: gold for the top five steps, then
    // silver, then bronze.
    files.push_back(bank("LV01", {bevel(16, 16, 0xFFF0C020, 4, 1).shape("SM00"), bevel(16, 16, 0xFFC8CCD4, 4, 1).shape("SM01"),
                                  bevel(16, 16, 0xFFB07038, 4, 1).shape("SM02")}));
    files.push_back(bank("BUTT", {bevel(200, 32, RED, 8).shape("BZ00"), bevel(200, 32, BLUE, 8).shape("BZ01"),
                                  bevel(200, 32, GREY, 8).shape("BZ02")}));
    files.push_back(bank("CL01", {bevel(64, 24, 0xFFF4D030, 4).shape("yw01"), bevel(64, 24, 0xFFF0F0F0, 4).shape("wh01"),
                                  bevel(64, 24, 0xFFC8B088, 4).shape("ta02"), bevel(64, 24, 0xFF202838, 4).shape("bk01"),
                                  bevel(64, 24, RED, 4).shape("rd01"), bevel(64, 24, BLUE, 4).shape("bl01"),
                                  bevel(64, 24, 0xFF2C9040, 4).shape("gr01"),
                                  // A name being typed: a pale field, its edge sunk.
                                  bevel(64, 24, 0xFFFFF4DC, 2, 1).shape("bk00")}));
    files.push_back(bank("DA01", {barPiece(10, 0).shape("SLXX"), barPiece(16, 1).shape("SCXX"),
                                  barPiece(10, 2).shape("SRXX")}));
    Paint go = bevel(96, 40, 0xFF20A038, 10);
    go.fill(polygon({40, 10, 60, 20, 40, 30}), INK);
    go.fill(polygon({42, 13.5, 55.5, 20, 42, 26.5}), WHITE);
    files.push_back(bank("GO01", {go.shape("GO00"), bevel(96, 40, 0xFF40C858, 10).shape("GO01"),
                                  bevel(96, 40, 0xFF187828, 10).shape("GO02"), panel(128, 48, 0xFF20A038).shape("GO03")}));
    std::vector<SheetShape> icons;
    for (int n = 0; n < 16; ++n) {
        char name[8];
        snprintf(name, sizeof name, "IC%02d", n);
        icons.push_back(icon(n).shape(name));
    }
    icons.push_back(padIcon(false).shape("PAD0"));
    icons.push_back(padIcon(true).shape("PAD1"));
    files.push_back(bank("IC01", icons));
    for (MkFeFile& f : highlightBanks())
        files.push_back(std::move(f));
    files.push_back(bank("LG01", {logo(256, 64, 4).shape("LOGO"), logo(128, 32, 2).shape("LG01"),
                                  logo(512, 128, 8).shape("LOGB")}));
    files.push_back(bank("MOUS", {cursor().shape("MOUS")}));
    files.push_back(bank("NULL", {Paint(1, 1).shape("NULL")}));
    files.push_back(bank("PI01", {pitch(128, 192).shape("PI01"), pitch(64, 96).shape("PI00")}));
    files.push_back(dialogArt());
    files.push_back(keyboardArt());
    files.push_back(competitionArt());
    files.push_back(seasonListArt());
    return files;
}

// The glyph bank: one white shape a glyph, its coverage as alpha.
MkFeFile glyphBank()
{
    std::vector<SheetShape> shapes;
    for (int code : mkfeface_codes()) {
        const MkFeGlyph g = mkfeface_glyph(code);
        char name[8];
        snprintf(name, sizeof name, "00%02x", code);
        SheetShape s;
        s.name = name;
        s.width = g.width;
        s.height = MKFE_CELL;
        for (uint8_t c : g.cover)
            s.argb.push_back((uint32_t)c << 24 | 0xFFFFFF);
        shapes.push_back(s);
    }
    return MkFeFile{"artingame/fescreens/font/QRM12.fsh", mksheet(shapes)};
}

} // namespace

std::vector<uint32_t> mkfe_badgePixels(const MkFeTeam& team, int w, int h, int textScale)
{
    return badge(design(team), w, h, textScale).px;
}

std::string mkfe_initials(const std::string& name)
{
    std::string out;
    bool start = true;
    for (char c : name) {
        if (c == ' ') {
            start = true;
            continue;
        }
        if (start && out.size() < 3)
            out += (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
        start = false;
    }
    return out;
}

std::vector<MkFeTeam> mkfe_customTeams()
{
    static const uint32_t COLOURS[9][2] = {
        {0xFF7020A0, 0xFFF0D020}, {0xFF00A0A0, 0xFF202020}, {0xFFF08020, 0xFF103070}, {0xFF202020, 0xFFE04060},
        {0xFF60C020, 0xFFF0F0F0}, {0xFF801818, 0xFF80C0F0}, {0xFFF0F0F0, 0xFF2040D0}, {0xFFC0A060, 0xFF204020},
        {0xFF6060F0, 0xFFFFC0A0},
    };
    std::vector<MkFeTeam> teams;
    for (int k = 0; k < 9; ++k)
        teams.push_back(MkFeTeam{81 + k, "Custom " + std::to_string(k + 1), COLOURS[k][0], COLOURS[k][1]});
    return teams;
}

// ---- Backdrops ----

// A stadium at night: sky, two floodlight towers, tiers of crowd and a
// pitch in perspective, all under one colour wash, with a title band.
// 'v' varies the towers, the stands and the band between screens.
struct BackdropLook {
    const char* code;
    uint32_t wash;
    int v;
};

// A small, steady hash of a pixel for the crowd's colours.
uint32_t speckle(int x, int y, int v)
{
    uint32_t h = (uint32_t)x * 73856093u ^ (uint32_t)y * 19349663u ^ (uint32_t)v * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ h >> 15;
}

uint32_t stadiumPixel(int x, int y, const BackdropLook& b)
{
    const int horizon = 196 + (b.v % 3) * 8, standTop = 104 + (b.v % 2) * 14;
    const double fx = x + 0.5, fy = y + 0.5;
    uint32_t c;
    if (y < standTop) {
        // The sky, lighter down to the stands' roof.
        c = mix(0xFF060A1C, 0xFF2A3A66, fy / standTop);
    } else if (y < horizon) {
        // Tiers of crowd, each darker towards its back, a walkway between.
        const int tier = (y - standTop) / 22, row = (y - standTop) % 22;
        const uint32_t h = speckle(x / 2, y / 2, b.v);
        const uint32_t shirts[4] = {0xFFB03030, 0xFFE0E0E0, 0xFF3050B0, 0xFFD0B040};
        c = row < 3 ? 0xFF505866 : mix(shirts[h % 4], 0xFF20242C, 0.35 + 0.1 * tier + ((h >> 8) % 40) / 100.0);
    } else {
        // The pitch: stripes that narrow into the distance, the far touchline
        // and a centre circle seen at an angle.
        const double depth = 2600.0 / (fy - horizon + 14);
        c = ((int)depth / 6) % 2 ? 0xFF2A8C3A : 0xFF34A246;
        const double cx = 320, cy = horizon + 150, rx = 150, ry = 46;
        const double e = ((fx - cx) * (fx - cx)) / (rx * rx) + ((fy - cy) * (fy - cy)) / (ry * ry);
        if (std::fabs(fy - (horizon + 10)) < 1.0 || std::fabs(e - 1) < 0.03 ||
            (std::fabs(fx - cx - (fy - cy) * 0.0) < 1.0 && fy > horizon + 10))
            c = mix(c, 0xFFF0F0F0, 0.85);
    }
    // Two floodlight towers with their glow.
    const int towers[2] = {56 + (b.v % 4) * 10, 584 - (b.v % 4) * 10};
    for (int t : towers) {
        if (std::fabs(fx - t) < 3 && fy > 40 && fy < horizon)
            c = 0xFF8A909C;
        if (std::fabs(fx - t) < 26 && fy > 22 && fy < 44)
            c = ((x / 6 + y / 6) % 2) ? 0xFFFFFFF0 : 0xFFE8E8D0;
        const double d = distance(fx, fy, t, 33);
        if (d > 24)
            c = mix(c, 0xFFFFFFE8, std::min(0.6, 900.0 / (d * d)));
    }
    // The wash, then the title band with gold edges.
    c = mix(c, b.wash, 0.3);
    const int band0 = 16 + (b.v % 3) * 4, band1 = band0 + 56;
    if (y >= band0 && y < band1)
        c = mix(c, 0xFF000000, 0.55);
    if (y == band0 || y == band1 - 1 || y == band0 + 1 || y == band1 - 2)
        c = mix(c, GOLD, 0.8);
    return c | 0xFF000000;
}

Paint backdrop(const BackdropLook& b)
{
    Paint p(640, 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            p.px[(size_t)y * 640 + (size_t)x] = stadiumPixel(x, y, b);
    return p;
}

std::vector<MkFeFile> backdrops()
{
    // The common one, and one a screen family: main menu, friendly, training,
    // season, custom teams, match preparation, credits.
    const BackdropLook looks[] = {
        {"BACK", 0xFF183C8C, 0}, {"BKMN", 0xFF8C1C1C, 1}, {"BKFR", 0xFF1C7C3C, 2}, {"BKTR", 0xFF6C5C1C, 3},
        {"BKSN", 0xFF4C1C7C, 4}, {"BKCS", 0xFF1C6C7C, 5}, {"BKMP", 0xFF7C3C1C, 6}, {"BKCT", 0xFF3C3C4C, 7},
    };
    std::vector<MkFeFile> files;
    for (const BackdropLook& b : looks)
        files.push_back(bank(b.code, {backdrop(b).shape("BAK1")}));
    return files;
}

// The line-up's pieces: the position icons (goalkeeper, defence, midfield,
// attack) and the row panel with its edges and rules.
MkFeFile lineupBank()
{
    auto position = [](uint32_t colour) {
        Paint p = bevel(60, 22, colour, 5);
        return p;
    };
    Paint edge(4, 32), rule(32, 2);
    edge.fill(roundRect(0, 0, 4, 32, 1), GOLD);
    rule.fill(roundRect(0, 0, 32, 2, 0.5), argb(140, 230, 236, 250));
    return bank("LU01", {position(0xFFC8A018).shape("UB00"), position(0xFF2458C8).shape("DEF0"),
                         position(0xFF2C9040).shape("mid1"), position(0xFFC82820).shape("ATT0"),
                         panel(300, 128, 0xFF1C3468).shape("ROWS"), edge.shape("EDGE"), rule.shape("RULE")});
}

MkFeFile mkfe_glyphbank()
{
    return glyphBank();
}

std::vector<MkFeFile> mkfe_files(const std::vector<MkFeTeam>& teams)
{
    std::vector<MkFeFile> back = backdrops();
    std::vector<MkFeFile> files = shared();
    files.insert(files.end(), back.begin(), back.end());
    files.push_back(mkfe_glyphbank());
    files.push_back(lineupBank());
    // The league's own badge: a navy roundel with a star.
    BadgeDesign league{1, 0, 0, 0xFF10306C, 0xFF10306C, GOLD, "VL"};
    files.push_back(badgeBank("BBLG", badge(league, MKFE_BADGEW, MKFE_BADGEH, 4)));
    std::vector<MkFeTeam> all = teams;
    for (const MkFeTeam& t : mkfe_customTeams())
        all.push_back(t);
    for (const MkFeTeam& t : all) {
        char big[8], medium[8];
        snprintf(big, sizeof big, "BB%02d", t.id % 100);
        snprintf(medium, sizeof medium, "MB%02d", t.id % 100);
        const BadgeDesign d = design(t);
        files.push_back(badgeBank(big, badge(d, MKFE_BADGEW, MKFE_BADGEH, 4)));
        files.push_back(badgeBank(medium, badge(d, MKFE_MEDIUMW, MKFE_MEDIUMH, 1)));
        char small[8];
        snprintf(small, sizeof small, "SB%02d", t.id % 100);
        files.push_back(badgeBank(small, badge(d, MKFE_SMALLW, MKFE_SMALLH, 1)));
    }
    return files;
}

// ---- The statistics pages' player portraits ----

namespace {

constexpr int PW = 96, PH = 120;
// Skin tones (light, medium, dark), hair and beard colours (black, brown,
// blond, red).
const uint32_t SKIN[3] = {0xFFF0C8A0, 0xFFC08858, 0xFF6E4428};
const uint32_t HAIR[4] = {0xFF1C1814, 0xFF5A3418, 0xFFD8B060, 0xFFB0481C};

// The painted part of a picture as a shape at its place.
SheetShape cropped(const Paint& p, const std::string& name)
{
    int x0 = p.w, y0 = p.h, x1 = -1, y1 = -1;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            if (p.px[(size_t)y * (size_t)p.w + (size_t)x] >> 24) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 < 0)
        x0 = y0 = x1 = y1 = 0;
    SheetShape s;
    s.name = name;
    s.x = x0, s.y = y0;
    s.width = x1 - x0 + 1, s.height = y1 - y0 + 1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            s.argb.push_back(p.px[(size_t)y * (size_t)p.w + (size_t)x]);
    return s;
}

std::string layerName(const char* kind, int index)
{
    char name[16];      // room for any index; the layers number 1..12
    snprintf(name, sizeof name, "%.2s%02d", kind, index + 1);
    return name;
}

// The head's outline: 8 shapes (width, height, jaw).
struct HeadShape {
    double rx, ry, jaw;
};
const HeadShape HEADS[8] = {{19, 25, 0.9}, {21, 24, 1.0}, {18, 26, 0.75}, {22, 25, 1.1},
                            {20, 27, 0.8}, {19, 24, 1.05}, {21, 26, 0.85}, {20, 25, 0.95}};
constexpr double HX = 48, HY = 52;

auto headAt(const HeadShape& h, double grow)
{
    // Rounder above the eyes, the jaw narrower (or squarer) below.
    return [=](double x, double y) {
        const double dy = (y - HY) / (h.ry + grow);
        const double k = dy > 0 ? 1 - (1 - h.jaw) * dy * 0.8 : 1;
        const double dx = (x - HX) / ((h.rx + grow) * k);
        return dx * dx + dy * dy <= 1;
    };
}

Paint background(int variant)
{
    Paint p(PW, PH);
    const uint32_t top = variant ? 0xFF5A6C8C : 0xFF3C5A8C, bottom = variant ? 0xFF1C2434 : 0xFF101C34;
    p.fill(roundRect(0, 0, PW, PH, 6), INK);
    p.fill(roundRect(2, 2, PW - 2, PH - 2, 5), vertical(top, bottom, 2, PH - 2));
    p.fill(ellipse(48, 40, 44, 36), argb(40, 255, 255, 255));
    return p;
}

Paint face(int shape, int tone)
{
    const HeadShape& h = HEADS[shape];
    const uint32_t skin = SKIN[tone], dark = shade(skin, -0.35);
    Paint p(PW, PH);
    // The neck under the head, the ears, the head.
    p.fill(roundRect(HX - 9, HY + 12, HX + 9, HY + 44, 3), shade(skin, -0.15));
    p.fill(ellipse(HX - h.rx, HY + 2, 4, 6), dark);
    p.fill(ellipse(HX + h.rx, HY + 2, 4, 6), dark);
    p.fill(headAt(h, 0.8), dark);
    p.fill(headAt(h, 0), [=](double x, double) {
        return mix(shade(skin, 0.18), shade(skin, -0.12), std::clamp((x - HX + h.rx) / (2 * h.rx), 0.0, 1.0));
    });
    // Eyebrows, eyes, nose and mouth.
    const double ey = HY - 2 - (shape % 3);
    for (int side : {-1, 1}) {
        const double ex = HX + side * (7 + shape % 2);
        p.fill(roundRect(ex - 5, ey - 7, ex + 5, ey - 5, 1), shade(skin, -0.6));
        p.fill(ellipse(ex, ey, 4, 2.4), CREAM);
        p.fill(ellipse(ex + side * 0.5, ey, 1.9, 1.9), shape % 4 == 1 ? 0xFF2C5C8C : 0xFF3A2614);
    }
    p.fill(polygon({HX, ey + 1, HX - 3.5, ey + 11, HX + 2, ey + 11}), shade(skin, -0.25));
    const double my = ey + 16 + shape % 2;
    p.fill(roundRect(HX - 6, my, HX + 6, my + 2.2, 1), 0xFF8C3A30);
    return p;
}

// Hair: 11 styles in four colours, over the top of the head.
Paint hair(int style, int colour)
{
    const HeadShape h = {20, 25, 1};
    const uint32_t c = HAIR[colour], hi = shade(HAIR[colour], 0.3);
    Paint p(PW, PH);
    const double top = HY - h.ry;
    // The part above the hairline, inside a head grown by 'thick'.
    auto cap = [&](double thick, double hairline, double sides) {
        const auto grown = headAt(h, thick);
        p.fill([=](double x, double y) {
            return grown(x, y) && (y < hairline || (std::fabs(x - HX) > h.rx - 3 && y < sides));
        }, vertical(hi, c, top - thick, hairline), {0, 0, (double)PW, sides});
    };
    switch (style) {
    case 0: cap(1.5, HY - 14, HY - 4); break;                              // crop
    case 1: cap(3, HY - 12, HY + 2);                                       // side parting
        p.fill(polygon({HX - 20, HY - 12, HX + 6, HY - 22, HX + 22, HY - 12, HX + 22, HY - 20, HX, HY - 30}), c);
        break;
    case 2: cap(4, HY - 12, HY + 30);                                      // long
        p.fill(roundRect(HX - 25, HY - 10, HX - 17, HY + 28, 3), c);
        p.fill(roundRect(HX + 17, HY - 10, HX + 25, HY + 28, 3), c);
        break;
    case 3:                                                                // curls
        for (int i = 0; i < 9; ++i) {
            const double a = 3.14159265358979 * (i / 8.0);
            p.fill(ellipse(HX - std::cos(a) * 20, HY - 8 - std::sin(a) * 22, 8, 8), i % 2 ? c : hi);
        }
        cap(3, HY - 14, HY - 2);
        break;
    case 4: cap(1, HY - 22, HY - 2); break;                                // receding
    case 5: cap(1.5, HY - 15, HY - 6);                                     // spikes
        for (int i = 0; i < 6; ++i) {
            const double x = HX - 17 + i * 7;
            p.fill(polygon({x - 4, HY - 18, x + 1, HY - 34 + (i % 2) * 3, x + 5, HY - 18}), c);
        }
        break;
    case 6:                                                                // crest
        cap(0.5, HY - 20, HY - 14);
        p.fill(roundRect(HX - 4, top - 8, HX + 4, HY - 12, 3), vertical(hi, c, top - 8, HY - 12));
        break;
    case 7: cap(3, HY - 13, HY + 10);                                      // over the ears
        p.fill(roundRect(HX - 16, HY + 8, HX + 16, HY + 14, 3), c);
        break;
    case 8: cap(2, HY - 15, HY - 4);                                       // flat top
        p.fill(roundRect(HX - 18, top - 8, HX + 18, HY - 16, 2), vertical(hi, c, top - 8, HY - 16));
        break;
    case 9: cap(3, HY - 8, HY - 2); break;                                 // bowl
    default: cap(0.5, HY - 18, HY - 8); break;                            // shaved
    }
    return p;
}

// Beards: moustache, goatee, full beard in four colours.
Paint beard(int style, int colour)
{
    const uint32_t c = HAIR[colour];
    Paint p(PW, PH);
    const double my = HY + 12;
    if (style == 0) {
        p.fill(roundRect(HX - 8, my - 2, HX + 8, my + 2, 1.5), c);
    } else if (style == 1) {
        p.fill(roundRect(HX - 7, my - 2, HX + 7, my + 1.5, 1.5), c);
        p.fill(roundRect(HX - 4, my + 5, HX + 4, my + 14, 3), c);
    } else {
        const HeadShape h = {20, 25, 0.95};
        const auto head = headAt(h, 1.5);
        p.fill([=](double x, double y) { return head(x, y) && y > HY + 4 && !(y > my - 1 && y < my + 3.5 && std::fabs(x - HX) < 5); },
               argb(235, (int)chan(c, 16), (int)chan(c, 8), (int)chan(c, 0)), {0, HY, (double)PW, (double)PH});
    }
    return p;
}

// The kit on the shoulders: shirt in the first colour, collar and
// sleeves' trim in the second; a keeper's shirt is green or yellow.
Paint kit(uint32_t shirt, uint32_t trim, bool keeper)
{
    if (keeper) {
        trim = shirt;
        shirt = (chan(shirt, 8) > 150 && chan(shirt, 16) < 120) ? 0xFFE8D020 : 0xFF30A048;
    }
    Paint p(PW, PH);
    const double y0 = HY + 34;
    p.fill(roundRect(6, y0, PW - 6, PH + 12, 14), shade(shirt, -0.5));
    p.fill(roundRect(7.5, y0 + 1.5, PW - 7.5, PH + 12, 13), vertical(shade(shirt, 0.2), shade(shirt, -0.25), y0, PH));
    // Sleeve trim at the edges and a V collar.
    p.fill(roundRect(6, y0 + 16, 14, PH, 2), trim);
    p.fill(roundRect(PW - 14, y0 + 16, PW - 6, PH, 2), trim);
    p.fill(polygon({HX - 12, y0 - 1, HX + 12, y0 - 1, HX, y0 + 14}), trim);
    p.fill(polygon({HX - 7, y0 - 1, HX + 7, y0 - 1, HX, y0 + 8}), shade(SKIN[0], -0.2));
    return p;
}

} // namespace

std::vector<MkFeFile> mkfe_playerfiles(const std::vector<MkFeKitTeam>& teams)
{
    const std::string folder = "artingame/fescreens/fsh/fplayer2d/";
    std::vector<SheetShape> head = {background(0).shape("BA01"), background(1).shape("BA02")};
    for (int shape = 0; shape < 8; ++shape)
        for (int tone = 0; tone < 3; ++tone)
            head.push_back(cropped(face(shape, tone), layerName("FA", shape * 3 + tone)));
    for (int style = 0; style < 11; ++style)
        for (int colour = 0; colour < 4; ++colour)
            head.push_back(cropped(hair(style, colour), layerName("HA", style * 4 + colour)));
    for (int style = 0; style < 3; ++style)
        for (int colour = 0; colour < 4; ++colour)
            head.push_back(cropped(beard(style, colour), layerName("BE", style * 4 + colour)));
    std::vector<MkFeFile> files{{folder + "HEAD.fsh", mksheet(head)}};
    for (const MkFeKitTeam& t : teams) {
        char name[16];
        snprintf(name, sizeof name, "%04d.fsh", t.number);
        files.push_back({folder + name, mksheet({cropped(kit(t.home[0], t.home[1], false), "plhm"),
                                                 cropped(kit(t.away[0], t.away[1], false), "plaw"),
                                                 cropped(kit(t.home[0], t.home[1], true), "gkhm"),
                                                 cropped(kit(t.away[0], t.away[1], true), "gkaw")})});
    }
    return files;
}

// The statistics pages' bars ("fsh/AWB1.fsh"): home gold, away blue, the
// middle third green, and a dark panel behind a page's table.
std::vector<MkFeFile> mkfe_statsfiles()
{
    auto bar = [](uint32_t face) {
        Paint p(64, 20);
        p.fill(roundRect(0, 0, 64, 20, 3), shade(face, -0.6));
        p.fill(roundRect(1, 1, 63, 19, 2), vertical(shade(face, 0.35), shade(face, -0.25), 1, 19));
        p.fill(roundRect(2, 2, 62, 9, 2), argb(70, 255, 255, 255));
        return p;
    };
    // The statistics lists' columns (plain, dark, the sort column's), the
    // sort markers (plain, lit) and the level marks' bands (SM02 low,
    // SM01 middle, SM00 top).
    auto dot = [](uint32_t face) {
        Paint p(14, 14);
        p.fill(ellipse(7, 7, 6.5, 6.5), INK);
        p.fill(ellipse(7, 7, 5.2, 5.2), vertical(shade(face, 0.4), shade(face, -0.3), 1, 13));
        return p;
    };
    return {bank("AWB1", {bar(0xFFE0A820).shape("BARH"), bar(0xFF3070D8).shape("BARA"), bar(0xFF3C9C48).shape("BARM"),
                          panel(300, 128, 0xFF1C2C50).shape("PANL")}),
            bank("LV01", {bevel(64, 26, 0xFF4A5A78, 5).shape("pr01"), bevel(64, 26, 0xFF262C3C, 5).shape("dp01"),
                          bevel(64, 26, 0xFFC04888, 5).shape("pi02"), dot(0xFFE8ECF0).shape("SM00"),
                          dot(0xFFF4C020).shape("SM01"), dot(0xFFB87838).shape("SM02")})};
}
