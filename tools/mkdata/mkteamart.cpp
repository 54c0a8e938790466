// The team choice and venue screens' art: each large badge as a shield
// turning about its vertical axis in eight views (8-bit pixels with their
// palette after them, "fsh/bdgs/PBnn.fsh"), and a picture of each team's
// ground ("fsh/STnn.fsh", shape "STnn") for the screens that show no films.
#include "mkteamart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "mkdata.h"
#include "mksheet.h"

namespace {

constexpr uint8_t VIEWTYPE = 0x7B, PALETTETYPE = 0x2A;
constexpr int CUBE = 6;                  // levels a channel of the colour cube
constexpr int GREYS = 256 - 1 - CUBE * CUBE * CUBE;

struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> px;            // 0xAARRGGBB
};

uint32_t get32(const std::vector<uint8_t>& b, size_t at)
{
    return at + 4 <= b.size() ? (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 |
                                    (uint32_t)b[at + 3] << 24
                              : 0;
}

// The first shape of a bank of 32-bit shapes.
bool firstshape(const std::vector<uint8_t>& bank, Picture* out)
{
    const size_t at = get32(bank, 20);
    if (at + 16 > bank.size() || bank[at] != 0x7D)
        return false;
    out->w = bank[at + 4] | bank[at + 5] << 8;
    out->h = bank[at + 6] | bank[at + 7] << 8;
    if (at + 16 + (size_t)out->w * out->h * 4 > bank.size())
        return false;
    out->px.resize((size_t)out->w * out->h);
    for (size_t i = 0; i < out->px.size(); ++i)
        out->px[i] = get32(bank, at + 16 + i * 4);
    return true;
}

// The palette: entry 0 clear, a 6 x 6 x 6 colour cube, then greys.
// Entries are blue, green, red, alpha.
std::vector<uint8_t> palette()
{
    std::vector<uint8_t> p(256 * 4, 0);
    for (int i = 0; i < CUBE * CUBE * CUBE; ++i) {
        uint8_t* e = &p[(size_t)(1 + i) * 4];
        e[2] = (uint8_t)(i / (CUBE * CUBE) * 255 / (CUBE - 1));
        e[1] = (uint8_t)(i / CUBE % CUBE * 255 / (CUBE - 1));
        e[0] = (uint8_t)(i % CUBE * 255 / (CUBE - 1));
        e[3] = 255;
    }
    for (int g = 0; g < GREYS; ++g) {
        uint8_t* e = &p[(size_t)(1 + CUBE * CUBE * CUBE + g) * 4];
        e[0] = e[1] = e[2] = (uint8_t)(g * 255 / (GREYS - 1));
        e[3] = 255;
    }
    return p;
}

uint8_t quantise(uint32_t argb)
{
    if ((argb >> 24) < 128)
        return 0;
    const int r = argb >> 16 & 255, g = argb >> 8 & 255, b = argb & 255;
    // Near-greys take the finer grey ramp.
    if (std::max({r, g, b}) - std::min({r, g, b}) < 12)
        return (uint8_t)(1 + CUBE * CUBE * CUBE + (r + g + b) / 3 * (GREYS - 1) / 255);
    auto level = [](int c) { return (c * (CUBE - 1) + 127) / 255; };
    return (uint8_t)(1 + level(r) * CUBE * CUBE + level(g) * CUBE + level(b));
}

// The badge's average colour over a box of the source (clear where most of
// the box is).
uint32_t boxsample(const Picture& s, double x0, double y0, double x1, double y1)
{
    const int ax = std::clamp((int)x0, 0, s.w - 1), bx = std::clamp((int)std::ceil(x1), ax + 1, s.w);
    const int ay = std::clamp((int)y0, 0, s.h - 1), by = std::clamp((int)std::ceil(y1), ay + 1, s.h);
    uint64_t a = 0, r = 0, g = 0, b = 0, n = 0;
    for (int y = ay; y < by; ++y)
        for (int x = ax; x < bx; ++x) {
            const uint32_t p = s.px[(size_t)y * s.w + x];
            const uint32_t al = p >> 24;
            a += al, r += (p >> 16 & 255) * al, g += (p >> 8 & 255) * al, b += (p & 255) * al, ++n;
        }
    if (a == 0)
        return 0;
    return (uint32_t)(a / n) << 24 | (uint32_t)(r / a) << 16 | (uint32_t)(g / a) << 8 | (uint32_t)(b / a);
}

// View v of the turn: the badge at v x 45 degrees about its vertical axis,
// narrowed by the cosine and lit less as it turns away; past a quarter
// turn its back shows (mirrored and dark).
std::vector<uint8_t> view(const Picture& s, int v, int w, int h)
{
    const double angle = v * M_PI / 4;
    const double c = std::cos(angle);
    const bool back = c < 0;
    const double half = std::max(1.0, std::fabs(c) * w / 2);
    const double light = back ? 0.45 : 0.65 + 0.35 * std::fabs(c);
    std::vector<uint8_t> px((size_t)w * h, 0);
    const double sx = (double)s.w / w, sy = (double)s.h / h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double u = (x + 0.5 - w / 2.0) / half;     // -1..1 across the narrowed badge
            if (u < -1 || u > 1)
                continue;
            const double across = ((back ? -u : u) + 1) / 2 * w;
            uint32_t p = boxsample(s, across * sx, y * sy, (across + std::max(1.0, w / (2 * half))) * sx,
                                   (y + 1) * sy);
            const double shade = light * (1 - 0.12 * u * (v % 4 ? 1 : 0));
            const uint32_t r = (uint32_t)std::min(255.0, (p >> 16 & 255) * shade);
            const uint32_t g = (uint32_t)std::min(255.0, (p >> 8 & 255) * shade);
            const uint32_t b = (uint32_t)std::min(255.0, (p & 255) * shade);
            px[(size_t)y * w + x] = quantise((p & 0xFF000000u) | r << 16 | g << 8 | b);
        }
    return px;
}

void setlink(std::vector<uint8_t>& b, size_t at, uint32_t link)
{
    b[at + 1] = (uint8_t)link, b[at + 2] = (uint8_t)(link >> 8), b[at + 3] = (uint8_t)(link >> 16);
}

// Eight views, each an 8-bit shape with its palette block linked right
// after its pixels.
std::vector<uint8_t> turnfile(const Picture& badge)
{
    const std::vector<uint8_t> pal = palette();
    std::vector<uint8_t> b;
    const size_t directory = mksheet_header(b, "SHPP", MKTEAM_VIEWS);
    for (int v = 0; v < MKTEAM_VIEWS; ++v) {
        const size_t at = b.size();
        mksheet_entry(b, directory, (size_t)v, std::string{'V', 'W', '0', (char)('0' + v)});
        mksheet_block(b, VIEWTYPE, 0, MKTEAM_BADGEW, MKTEAM_BADGEH, 0, 0, 0);
        const std::vector<uint8_t> px = view(badge, v, MKTEAM_BADGEW, MKTEAM_BADGEH);
        b.insert(b.end(), px.begin(), px.end());
        setlink(b, at, (uint32_t)(b.size() - at));
        mksheet_block(b, PALETTETYPE, 0, 256, 1, 0, 0, 0);
        b.insert(b.end(), pal.begin(), pal.end());
    }
    mksheet_size(b);
    return b;
}

uint32_t mix(uint32_t a, uint32_t b, double t)
{
    auto ch = [&](int s) {
        return (uint32_t)std::lround((a >> s & 255) * (1 - t) + (b >> s & 255) * t) << s;
    };
    return 0xFF000000u | ch(16) | ch(8) | ch(0);
}

// A spectator's pixel of the stands: shirts of many colours over the
// stand's own, darker towards the back ('depth' 0) and in the gangways;
// a few stand up or sit down from one frame to the next.
uint32_t spectator(int x, int y, int id, int frame, uint32_t stand, double depth)
{
    static const uint32_t SHIRTS[6] = {0xFFE0E0E0, 0xFFC03030, 0xFF3050B0, 0xFFD0B040, 0xFF303030, 0xFF40A050};
    uint32_t h = (uint32_t)(x / 2) * 73856093u ^ (uint32_t)(y / 2) * 19349663u ^ (uint32_t)id * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    if (y % 9 == 0 || x % 23 == 0)
        return mix(stand, 0xFF101010, 0.55);
    const bool stirring = (h >> 20) % 9 == (uint32_t)frame % 9;
    const uint32_t shirt = mix(SHIRTS[h % 6], stand, 0.35 + ((h >> 8) % 20) / 100.0);
    return mix(shirt, 0xFF101010, stirring ? 0.05 : 0.45 - 0.25 * depth);
}

} // namespace

// A ground: sky, two stands in the ground's colour under floodlights, the
// pitch in mown stripes with its halfway line; the crowd stirs from frame
// to frame.
std::vector<uint32_t> mkteam_ground(int id, int frame)
{
    const int w = MKTEAM_GROUNDW, h = MKTEAM_GROUNDH;
    static const uint32_t STANDS[] = {0xFFB02020, 0xFF2040B0, 0xFF208040, 0xFFC0A020, 0xFF802080,
                                      0xFF20A0A0, 0xFFC06020, 0xFF606060, 0xFF4060C0, 0xFFA03050};
    const uint32_t stand = STANDS[id % 10];
    const double roof = 0.18 + 0.06 * (id % 3), pitchtop = 0.55 + 0.04 * (id % 2);
    std::vector<uint32_t> px((size_t)w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double v = (y + 0.5) / h, u = (x + 0.5) / w;
            uint32_t c;
            if (v < roof)
                c = mix(0xFF6090D0, 0xFFB0D0F0, v / roof);
            else if (v < roof + 0.04)
                c = 0xFF303038;
            else if (v < pitchtop)
                c = spectator(x, y, id, frame, stand, (v - roof) / (pitchtop - roof));
            else {
                const double depth = (v - pitchtop) / (1 - pitchtop);
                const int stripe = (int)(depth * depth * 8);
                c = stripe % 2 ? 0xFF2E8B3A : 0xFF38A046;
                if (std::fabs(u - 0.5) < 0.004 + 0.004 * depth)
                    c = 0xFFF0F0F0;
            }
            // Floodlights on the roof's corners.
            for (double lx : {0.08, 0.92})
                if (std::hypot(u - lx, (v - roof) * 1.6) < 0.025)
                    c = 0xFFFFFFD0;
            px[(size_t)y * w + x] = c;
        }
    return px;
}

std::vector<MkFeFile> mkteam_turningbadges(const std::vector<MkFeFile>& art)
{
    std::vector<MkFeFile> out;
    for (const MkFeFile& f : art) {
        // The large badges "fsh/BBnn.fsh" of the teams and custom designs.
        const size_t slash = f.path.rfind('/');
        const std::string name = f.path.substr(slash + 1);
        if (name.size() != 8 || name.compare(0, 2, "BB") != 0 || !isdigit((unsigned char)name[2]) ||
            !isdigit((unsigned char)name[3]))
            continue;
        Picture badge;
        if (!firstshape(f.bytes, &badge))
            continue;
        out.push_back({"artingame/fescreens/fsh/bdgs/PB" + name.substr(2, 2) + ".fsh", turnfile(badge)});
    }
    return out;
}

std::vector<MkFeFile> mkteam_groundbanks()
{
    std::vector<MkFeFile> out;
    for (int id = 1; id <= 20; ++id) {
        char code[8];
        snprintf(code, sizeof code, "ST%02d", id);
        SheetShape s;
        s.name = code;
        s.width = MKTEAM_GROUNDW;
        s.height = MKTEAM_GROUNDH;
        s.argb = mkteam_ground(id, 0);
        out.push_back({std::string("artingame/fescreens/fsh/") + code + ".fsh", mksheet({s})});
    }
    return out;
}
