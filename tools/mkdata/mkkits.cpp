// Team kit files: the kit sheet, strips by kit word, referee strips, head
// parts and shirt numbers.
#include "mkkits.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "mkface.h"
#include "mksheet.h"

namespace mkkit {

// The shirt back is 128 wide: a keeper's number goes onto it at (37, 29),
// 55 across, which is its middle.
const Place KITPLACES[9] = {
    {"SRTF", 0, 0, 64, 64},    {"SRTB", 64, 0, 128, 128}, {"SLEV", 192, 0, 32, 32},
    {"SHRT", 224, 0, 32, 32},  {"SOCK", 192, 32, 32, 32}, {"boot", 224, 32, 32, 32},
    {"legs", 0, 128, 32, 32},  {"arms", 32, 128, 32, 32}, {"hand", 64, 128, 32, 32},
};
const char* const PARTS[5] = {"shirtfront", "shirtback", "sleeve", "short", "sock"};

namespace {

constexpr uint32_t SKINS[3] = {0xFFF0C8A0u, 0xFFC08850u, 0xFF6A4428u};
constexpr uint32_t GLOVES = 0xFF30C030u;

SheetShape solid(const std::string& name, int x, int y, int w, int h, uint32_t argb)
{
    SheetShape s;
    s.name = name;
    s.x = x, s.y = y, s.width = w, s.height = h;
    s.fill = argb;
    return s;
}

// A shape painted pixel by pixel.
template <class F>
SheetShape painted(const std::string& name, int x, int y, int w, int h, F colour)
{
    SheetShape s = solid(name, x, y, w, h, 0);
    s.argb.resize((size_t)w * h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            s.argb[(size_t)j * w + i] = colour(i, j);
    return s;
}

// Text in the pixel face, scaled, into a shape's pixels.
void text(SheetShape& s, const char* t, int x, int y, int scale, uint32_t ink)
{
    for (int c = 0; t[c]; ++c) {
        const uint8_t* rows = mkface[(unsigned char)t[c] - MKFACE_FIRST];
        for (int r = 0; r < 7; ++r)
            for (int b = 0; b < 5; ++b)
                if (rows[r] & (0x10 >> b))
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx) {
                            const int px = x + (c * 6 + b) * scale + dx, py = y + r * scale + dy;
                            if (px >= 0 && py >= 0 && px < s.width && py < s.height)
                                s.argb[(size_t)py * s.width + px] = ink;
                        }
    }
}

// The picture of one kit part: a shirt with a darker collar band, the rest
// plain with a trim.
SheetShape part(int p, const std::string& name, const Kit& k, int shrink)
{
    const Place& at = KITPLACES[p];
    const uint32_t main = p == 3 ? k.shorts : p == 4 ? k.socks : k.shirt;
    const uint32_t trim = (main & 0xFF000000u) | ((main >> 1) & 0x7F7F7Fu);
    const int band = (p < 2 ? 8 : 4) / shrink;
    SheetShape s = painted(name, at.x / shrink, at.y / shrink, std::max(1, at.width / shrink),
                           std::max(1, at.height / shrink), [&](int, int j) { return j < band ? trim : main; });
    // Kept small; a keeper's shirt back stays 32-bit for his number.
    if (!(k.keeper && p == 1))
        s.depth = 16;
    return s;
}

uint32_t keeperColour(uint32_t word)
{
    // The default match's keepers (words 484 and 60) differ.
    static const uint32_t KEEPERS[5] = {0xFF20C040u, 0xFFFFE020u, 0xFF9030C0u, 0xFFFF8020u, 0xFF30D0E0u};
    return KEEPERS[word % 5];
}

} // namespace

uint32_t colourOf(int index)
{
    static const uint32_t PALETTE[23] = {
        0xFFD02020u, 0xFF2040D0u, 0xFFF0F0F0u, 0xFF202020u, 0xFFF0D020u, 0xFF20A040u, 0xFFF08020u, 0xFF80C0F0u,
        0xFF802080u, 0xFF801818u, 0xFF103070u, 0xFFA0A0A0u, 0xFF60C020u, 0xFFF080B0u, 0xFF40E0E0u, 0xFF604020u,
        0xFFC0A060u, 0xFF204020u, 0xFFE04060u, 0xFF6060F0u, 0xFFB0F070u, 0xFF404040u, 0xFFFFC0A0u,
    };
    return PALETTE[index >= 0 && index < 23 ? index : 0];
}

std::vector<uint8_t> stripSheet(int cells, int shrink)
{
    std::vector<SheetShape> s;
    // An entry at (x, y) of the cell at x0, w x h, shrunk.
    auto place = [&](const std::string& name, int x0, int x, int y, int w, int h, uint32_t colour) {
        s.push_back(solid(name, x0 + x / shrink, y / shrink, std::max(1, w / shrink), std::max(1, h / shrink), colour));
    };
    const uint32_t kit[5][3] = {{0xFFD02020u, 0xFFF0F0F0u, 0xFFD02020u}, {0xFF2040D0u, 0xFF2040D0u, 0xFFF0F0F0u},
                                {0xFF20C040u, 0xFF202020u, 0xFF20C040u}, {0xFFF0D020u, 0xFF202020u, 0xFFF0D020u},
                                {0xFF202020u, 0xFF202020u, 0xFF202020u}};
    for (int c = 0; c < cells - 1 && c < 5; ++c) {
        const int x0 = 256 * c;
        for (int p = 0; p < 9; ++p) {
            const Place& at = KITPLACES[p];
            uint32_t colour = p < 5 ? kit[c][p < 3 ? 0 : p - 2] : 0xFF181818u;
            if (p >= 6)   // skin tones in the outfield and referee cells, gloves for keepers
                colour = c == 2 || c == 3 ? (p == 8 ? GLOVES : SKINS[0]) : SKINS[c == 4 ? 2 : c];
            place(at.name, x0, at.x, at.y, at.width, at.height, colour);
        }
    }
    if (cells >= 6) {
        // The common cell: "NUMB" first, so the keeper's face covers it.
        const int x0 = 256 * 5;
        place("NUMB", x0, 0, 0, 32, 32, 0xFFFFFFFFu);
        for (int i = 0; i < 22; ++i) {
            char name[8];
            snprintf(name, sizeof name, i == 0 ? "FACE" : "F%03d", i);
            const int x = 32 * (i % 8), y = 64 * (i / 8);
            place(name, x0, x, y, 32, 64, SKINS[0]);
        }
        for (int i = 0; i < 20; ++i) {
            // The number cells: x 192..255 of rows 128..191, then the last two rows.
            const int x = i < 4 ? 192 + 32 * (i % 2) : 32 * ((i - 4) % 8);
            const int y = i < 4 ? 128 + 32 * (i / 2) : i < 12 ? 192 : 224;
            char name[8];
            snprintf(name, sizeof name, "%04d", i + 1);
            place(name, x0, x, y, 32, 32, 0x00FFFFFFu);
        }
    }
    for (int c = 6; c < cells; ++c)   // extra cells, for refusals
        place("XTRA", 256 * c, 0, 0, 8, 8, 0xFFFFFFFFu);
    return mksheet(s);
}

std::vector<uint8_t> stripFile(int p, const std::vector<std::pair<std::string, Kit>>& entries, int shrink)
{
    std::vector<SheetShape> s;
    for (const auto& [name, kit] : entries)
        s.push_back(part(p, name, kit, shrink));
    return mksheet(s);
}

std::vector<uint8_t> headParts(int kind, int count)
{
    std::vector<SheetShape> s;
    for (int n = 1; n <= count; ++n) {
        char name[16];
        snprintf(name, sizeof name, "%04d", n);
        if (kind == 0) {
            // Skin by tone (n - 1) % 3, eyes and a mouth; the eyes' whites
            // and a light mouth show on the darkest skin too.
            const uint32_t skin = SKINS[(n - 1) % 3];
            s.push_back(painted(name, 0, 0, 32, 64, [&](int i, int j) {
                if (j >= 24 && j < 28 && (i == 10 || i == 11 || i == 20 || i == 21))
                    return 0xFF101010u;
                if (j >= 24 && j < 28 && (i == 9 || i == 12 || i == 19 || i == 22))
                    return 0xFFF4F4F0u;
                if (j == 40 && i >= 12 && i < 20)
                    return 0xFFD04848u;
                return skin;
            }));
        } else {
            // Hair on top or a beard below, in colour (n - 1) % 4.
            static const uint32_t HAIR[4] = {0xFF201008u, 0xFF6A3A10u, 0xFFE0C060u, 0xFFA02010u};
            const uint32_t c = HAIR[(n - 1) % 4];
            const int style = (n - 1) / 4;
            s.push_back(painted(name, 0, 0, 32, 64, [&](int, int j) {
                const bool on = kind == 1 ? j < 12 + 2 * (style % 5) : j >= 44 + 2 * (style % 3);
                return on ? c : 0x00000000u;
            }));
        }
    }
    return mksheet(s);
}

std::vector<uint8_t> numberFile(bool second)
{
    std::vector<SheetShape> s;
    for (int n = 0; n < 100; ++n) {
        char name[8];
        snprintf(name, sizeof name, "%02d", n);
        SheetShape sh = solid(name, 0, 0, 32, 32, 0);
        sh.argb.assign(32 * 32, 0x00000000u);
        // Outlined in black, so a light number reads on a light shirt too.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                text(sh, name, 4 + dx, 8 + dy, 2, 0xFF101010u);
        text(sh, name, 4, 8, 2, second ? 0xFFFFF0A0u : 0xFFFFFFFFu);
        s.push_back(sh);
    }
    return mksheet(s);
}

std::vector<File> files(const std::vector<TeamKits>& teams, int shrink)
{
    // Each word's kit: the first team naming it decides its colours.
    std::map<uint32_t, Kit> words;
    for (const TeamKits& t : teams) {
        const Kit home{colourOf(t.homeColours[0]), colourOf(t.homeColours[1]), colourOf(t.homeColours[2])};
        const Kit away{colourOf(t.awayColours[0]), colourOf(t.awayColours[1]), colourOf(t.awayColours[2])};
        words.emplace(t.homeKit1, home);
        words.emplace(t.awayKit1, away);
        for (uint32_t w : {(uint32_t)t.homeKit2, (uint32_t)t.awayKit2})
            words.emplace(w, Kit{keeperColour(w), 0xFF202020u, keeperColour(w), true});
    }
    // Files by side and file number.
    std::map<std::pair<int, int>, std::vector<std::pair<std::string, Kit>>> byFile;
    for (const auto& [w, kit] : words) {
        char name[8];
        snprintf(name, sizeof name, "%03u", w);
        byFile[{(int)(w % 2), w >= 1 ? (int)((w - 1) / 40) : 0}].push_back({name, kit});
    }
    const std::string dir = "artingame/models/strips/";
    std::vector<File> out;
    out.push_back({dir + "strip.fsh", stripSheet(6, shrink)});
    for (const auto& [key, entries] : byFile)
        for (int p = 0; p < 5; ++p)
            out.push_back({dir + PARTS[p] + (key.first ? "home" : "away") + std::to_string(key.second) + ".fsh",
                           stripFile(p, entries, shrink)});
    const Kit ref1{0xFF101010u, 0xFF101010u, 0xFF101010u}, ref2{0xFFE8E020u, 0xFF101010u, 0xFF101010u};
    for (int p = 0; p < 5; ++p)
        out.push_back({dir + PARTS[p] + "refeng.fsh", stripFile(p, {{"ref1", ref1}, {"ref2", ref2}}, shrink)});
    out.push_back({dir + "faces.fsh", headParts(0, 27)});
    out.push_back({dir + "hair.fsh", headParts(1, 48)});
    out.push_back({dir + "beards.fsh", headParts(2, 12)});
    out.push_back({dir + "numbers.fsh", numberFile(false)});
    out.push_back({dir + "numberseng.fsh", numberFile(true)});
    return out;
}

} // namespace mkkit
