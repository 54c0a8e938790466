// The match's heads-up pictures: overlay letters, player bars, goal star.
#include "mkhud.h"

#include <cmath>

#include "mkcanvas.h"

namespace {

constexpr uint32_t CLEAR = 0x00FFFFFF, WHITE = 0xFFFFFFFF, OUTLINE = 0xFF202428;
constexpr const char* CAPTIONS[] = {
    "YOU ARE THROUGH|TO THE|NEXT ROUND|", "QUARTER FINALS|SEMI FINALS|FINAL|", "YOU ARE OUT OF|THE COMPETITION|",
    "KU VELTANE LEAGUE|WINNER|RUNNER UP|", "EUROPEAN CUP|WORLD CLUB CUP|WORLD CHAMPION|", "VZ DREAM FINAL|",
};

// A white letter of our face, each face pixel scale x scale, with a dark
// outline and 'margin' clear pixels around it.
Canvas letter(char c, int scale, int margin)
{
    Canvas k(MKFACE_WIDTH * scale + 2 * margin, 7 * scale + 2 * margin, CLEAR);
    k.text(std::string(1, c).c_str(), margin, margin, scale, WHITE);
    Canvas out = k;
    for (int y = 0; y < k.h; ++y)
        for (int x = 0; x < k.w; ++x) {
            if (k.px[size_t(y) * size_t(k.w) + size_t(x)] == WHITE)
                continue;
            bool near = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    near = near || (nx >= 0 && ny >= 0 && nx < k.w && ny < k.h &&
                                    k.px[size_t(ny) * size_t(k.w) + size_t(nx)] == WHITE);
                }
            if (near)
                out.set(x, y, OUTLINE);
        }
    return out;
}

// Shapes laid out in rows inside one 256 x 256 cell starting at (x0, 0).
void layout(std::vector<SheetShape>& shapes, size_t first, int x0)
{
    int x = x0, y = 0, row = 0;
    for (size_t i = first; i < shapes.size(); ++i) {
        SheetShape& s = shapes[i];
        if (x + s.width > x0 + 256) {
            x = x0;
            y += row + 2;
            row = 0;
        }
        s.x = x;
        s.y = y;
        x += s.width + 2;
        row = s.height > row ? s.height : row;
    }
}

// A filled bar with a lighter top row and a dark frame.
SheetShape bar(const std::string& name, int w, int h, uint32_t fill, uint32_t frame)
{
    Canvas c(w, h, fill);
    c.rect(1, 1, w - 2, h / 3, (fill & 0xFF000000) | (((fill & 0xFEFEFE) >> 1) + 0x7F7F7F));
    c.frame(0, 0, w, h, frame);
    return c.shape(name, 0, 0);
}

SheetShape placed(SheetShape s, int x, int y)
{
    s.x = x;
    s.y = y;
    return s;
}

// A square picture of a round light: 'f' gives the ARGB texel at a
// distance d from the middle (1 at the square's edge).
template <class F>
SheetShape radial(const std::string& name, int size, F f)
{
    Canvas c(size, size, 0);
    const float r = (float)size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = (float)x + 0.5f - r, dy = (float)y + 0.5f - r;
            c.set(x, y, f(std::sqrt(dx * dx + dy * dy) / r));
        }
    return c.shape(name, 0, 0);
}

// A picture with a soft round light: alpha falls from the centre outwards.
SheetShape light(const std::string& name, int size, uint32_t rgb, float strength)
{
    return radial(name, size, [&](float d) {
        const float a = d >= 1.0f ? 0.0f : (1.0f - d) * (1.0f - d) * strength;
        const float k = std::fmin(a, 1.0f);
        const uint32_t alpha = (uint32_t)std::lround(k * 255.0f);
        // Colour fading with the alpha.
        uint32_t col = 0;
        for (int shift = 0; shift < 24; shift += 8)
            col |= (uint32_t)std::lround((float)((rgb >> shift) & 255) * k) << shift;
        return alpha << 24 | col;
    });
}

// A glow added onto the picture: full colour, the alpha (the share added)
// falling off smoothly from the middle; nothing at the square's edge.
SheetShape flare(const std::string& name, int size, uint32_t rgb, float peak, float spread)
{
    return radial(name, size, [&](float d) {
        const float e = d / spread;
        const float a = d >= 1.0f ? 0.0f : peak * std::exp(-e * e) * (1.0f - d * d);
        return (uint32_t)std::lround(a * 255.0f) << 24 | rgb;
    });
}

void bothSides(SdfModel& m, uint32_t a, uint32_t b, uint32_t c, const float uv[6], const std::string& code)
{
    SdfModel::Face f;
    f.v[0] = a, f.v[1] = b, f.v[2] = c;
    for (int i = 0; i < 6; ++i)
        f.uv[i] = uv[i];
    f.code = code;
    m.faces.push_back(f);
    SdfModel::Face g = f;
    g.v[1] = c, g.v[2] = b;
    g.uv[2] = uv[4], g.uv[3] = uv[5], g.uv[4] = uv[2], g.uv[5] = uv[3];
    m.faces.push_back(g);
}

// A fan around the origin on the x-y plane: 'count' rim points at the radii
// given in turn, each face spanning the texture as it lies.
SdfModel fan(int count, const float* radii, int radiusCount, float size, const std::string& code)
{
    SdfModel m;
    const float h = size / 2;
    const float refs[4][3] = {{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            m.refs[i][j] = refs[i][j];
    m.vertices = {0, 0, 0};
    const float pi = 3.14159265f;
    for (int i = 0; i < count; ++i) {
        const float a = pi / 2 + 2 * pi * (float)i / (float)count, r = radii[i % radiusCount] * h;
        m.vertices.insert(m.vertices.end(), {r * std::cos(a), r * std::sin(a), 0.0f});
    }
    auto uvOf = [&](uint32_t v, float* out) {
        out[0] = 0.5f + m.vertices[3 * v] / size;
        out[1] = 0.5f - m.vertices[3 * v + 1] / size;
    };
    for (int i = 0; i < count; ++i) {
        const uint32_t a = 1 + uint32_t(i), b = 1 + uint32_t((i + 1) % count);
        float uv[6];
        uvOf(0, uv);
        uvOf(a, uv + 2);
        uvOf(b, uv + 4);
        bothSides(m, 0, a, b, uv, code);
    }
    return m;
}

} // namespace

std::string mkhud_captionChars()
{
    std::string out;
    for (const char* m : CAPTIONS)
        for (const char* p = m; *p; ++p)
            if (*p != '|' && *p != ' ' && out.find(*p) == std::string::npos)
                out += *p;
    return out;
}

std::vector<SheetShape> mkhud_overlayShapes()
{
    std::vector<SheetShape> shapes;
    for (char c : mkhud_captionChars())
        shapes.push_back(letter(c, 5, 4).shape(std::string(1, c), 0, 0));
    layout(shapes, 0, 0);
    const size_t big = shapes.size();
    for (char c : std::string("GOAL"))
        shapes.push_back(letter(c, 10, 3).shape(std::string(1, c) + "big", 0, 0));
    layout(shapes, big, 256);
    return shapes;
}

std::vector<SheetShape> mkhud_barShapes()
{
    constexpr uint32_t PANEL = 0xFF182838, FRAME = 0xFF8098B0;
    Canvas slid(2, 28, WHITE);
    return {
        placed(bar("powr", 176, 20, PANEL, FRAME), 0, 0),
        placed(slid.shape("slid", 0, 0), 180, 0),
        placed(bar("cyel", 56, 16, 0xFFF0D020, 0xFFA08010), 186, 0),
        placed(bar("csel", 174, 20, PANEL, FRAME), 0, 30),
        placed(bar("sta1", 186, 20, 0xFF802020, FRAME), 0, 52),
        placed(bar("sta2", 186, 20, 0xFF806018, FRAME), 0, 74),
        placed(bar("sta3", 186, 20, 0xFF207030, FRAME), 0, 96),
        placed(bar("spd1", 157, 17, 0xFF30A0E0, 0xFF10405A), 0, 118),
        placed(bar("spd2", 157, 17, 0xFF3060E0, 0xFF10205A), 0, 137),
        placed(bar("spd3", 157, 17, 0xFFF08020, 0xFF603008), 0, 156),
        placed(bar("spd4", 157, 17, 0xFF30C040, 0xFF104818), 0, 175),
        placed(bar("pwrr", 157, 17, 0xFFE02020, 0xFF600808), 0, 194),
        placed(bar("sped", 94, 20, PANEL, FRAME), 0, 213),
    };
}

std::vector<SheetShape> mkhud_starShapes()
{
    return {light("star", 64, 0xFFF080, 3.0f)};
}

// The share of the glow's box its light covers (see mkhud_glowModel).
constexpr float GLOW_LIT = 0.3f;

std::vector<SheetShape> mkhud_glowShapes()
{
    // The flares of a letter as it lands: "02gl", "03gl" and "04gl" in turn
    // while the glow grows from 1 to 9 times its 20 units, so each is a
    // softer, smaller light in its square than the one before and the flare
    // keeps about the letter's size on screen.  Each at 128 x 128, four on
    // the 256 x 256 page: a glow blown up to the screen's width showed its
    // texels as blocks of 8 to 16 pixels and lit half the picture.
    struct Flare {
        float peak, spread;   // alpha in the middle; radius of the fall-off, as a share of the square
    };
    const Flare flares[4] = {{0.7f, 0.45f / GLOW_LIT}, {0.8f, 0.42f / GLOW_LIT}, {0.9f, 0.26f / GLOW_LIT},
                             {0.9f, 0.14f / GLOW_LIT}};
    std::vector<SheetShape> out;
    for (int k = 0; k < 4; ++k)
        out.push_back(placed(flare("0" + std::to_string(k + 1) + "gl", 128, 0xFFFFE0, flares[k].peak, flares[k].spread),
                             128 * (k % 2), 128 * (k / 2)));
    return out;
}

SdfModel mkhud_starModel()
{
    const float radii[2] = {1.0f, 0.42f};
    return fan(10, radii, 2, 20.0f, "star");
}

SdfModel mkhud_glowModel()
{
    // The game fits the glow to a 20-unit box and blows it up nine times:
    // the textured fan covers only the middle GLOW_LIT of the box, so its
    // 128 texels span some 430 pixels at the largest instead of 1400 (a
    // texel 11 pixels across showed as blocks); four corners no face uses
    // keep the box.
    const float radii[1] = {1.0f};
    SdfModel m = fan(24, radii, 1, 20.0f * GLOW_LIT, "01gl");
    for (float y : {-10.0f, 10.0f})
        for (float x : {-10.0f, 10.0f})
            m.vertices.insert(m.vertices.end(), {x, y, 0.0f});
    return m;
}

std::vector<MkHudFile> mkhud_files()
{
    const std::string star = "artingame/Goalstar/";
    return {
        {"artingame/Text_Overlay/IngameENGLISH.fsh", mksheet(mkhud_overlayShapes())},
        {"artingame/popups/playerbars.fsh", mksheet(mkhud_barShapes())},
        {star + "GOALstar.fsh", mksheet(mkhud_starShapes())},
        {star + "GOALglow.fsh", mksheet(mkhud_glowShapes())},
        {star + "GOALstar.sdf", mksdf(mkhud_starModel())},
        {star + "GOALglow.sdf", mksdf(mkhud_glowModel())},
    };
}
