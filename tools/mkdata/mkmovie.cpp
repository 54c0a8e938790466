// The sample movies and the legal notice.
#include "mkmovie.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "mkface.h"
#include "synth.h"

namespace {

// Used both to make the chime and in the movie's layout, so pitch and playing time stay in step.
constexpr int RATE = 22050;

// Clamps each channel first, since a value over 255 would spill into the channel above it. The top
// byte stays 0; a picture that needs alpha has to add it afterwards.
uint32_t rgb(int r, int g, int b)
{
    return (uint32_t)std::clamp(r, 0, 255) << 16 | (uint32_t)std::clamp(g, 0, 255) << 8 |
           (uint32_t)std::clamp(b, 0, 255);
}

// Text in our face, each face pixel a scale x scale square; x, y the top
// left corner of the first cell.
void drawtext(std::vector<uint32_t>& px, int width, int height, const std::string& text, int x, int y, int scale,
              uint32_t colour)
{
    for (size_t i = 0; i < text.size(); ++i)
        for (int fy = 0; fy < MKFACE_ROWS; ++fy)
            for (int fx = 0; fx < MKFACE_WIDTH; ++fx) {
                if (!mkfacepixel((unsigned char)text[i], fx, fy))
                    continue;
                for (int sy = 0; sy < scale; ++sy)
                    for (int sx = 0; sx < scale; ++sx) {
                        // Cells are one face column wider than the glyph, which leaves a gap of
                        // one scaled pixel between letters.
                        const int px0 = x + ((int)i * (MKFACE_WIDTH + 1) + fx) * scale + sx;
                        const int py0 = y + fy * scale + sy;
                        // Clipped pixel by pixel, so text may start left of the picture, as the
                        // sliding name does.
                        if (px0 >= 0 && px0 < width && py0 >= 0 && py0 < height)
                            px[(size_t)py0 * width + px0] = colour;
                    }
            }
}

// Takes off the gap after the last letter so that centred text sits true. Empty text gives -scale,
// so callers should skip it.
int textwidth(const std::string& text, int scale)
{
    return (int)text.size() * (MKFACE_WIDTH + 1) * scale - scale;
}

void disc(std::vector<uint32_t>& px, int width, int height, double cx, double cy, double radius, uint32_t colour,
          uint32_t patch)
{
    // The casts cut off fractions, so the box is one pixel larger on each side and the distance
    // test below decides what is drawn.
    for (int y = (int)(cy - radius) - 1; y <= (int)(cy + radius) + 1; ++y)
        for (int x = (int)(cx - radius) - 1; x <= (int)(cx + radius) + 1; ++x) {
            if (x < 0 || x >= width || y < 0 || y >= height)
                continue;
            // Measured from the pixel's centre, hence the half.
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (dx * dx + dy * dy > radius * radius)
                continue;
            // Dark patches make the ball's turn visible.
            const bool dark = std::abs(dx) < radius * 0.3 && std::abs(dy) < radius * 0.3;
            px[(size_t)y * width + x] = dark ? patch : colour;
        }
}

// The lambda copies the function pointer and the size, so the source may outlive this call. Each
// picture is drawn when the encoder asks for frame n.
madenc::PictureSource rgbsource(std::vector<uint32_t> (*frame)(int), int width, int height)
{
    return [=](int n, madenc::Picture& out) { out = madenc::fromrgb(frame(n), width, height); };
}

std::vector<uint32_t> completergb(int n)
{
    const int w = MKMOVIE_INTROW, h = MKMOVIE_INTROH;
    std::vector<uint32_t> px((size_t)w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[(size_t)y * w + x] = rgb(10, 16 + y / 6, 60 + y / 3);
    // The cup rises from below to the middle over the first second.
    const double rise = std::min(1.0, n / 25.0);
    // Frame 0 gives 250, below the 240 rows, so the cup starts out of sight. From frame 25 on it
    // is 250 - 190 = 60, and the 120 rows of the cup stand centred at 60 to 179.
    const int top = (int)(h + 10 - rise * (h / 2 + 70));
    const uint32_t gold = rgb(230, 190, 60), shade = rgb(170, 130, 30);
    // The bowl narrows along a parabola from a half width of 50 at its rim to 50 - 3481 / 90 = 12
    // at row 59. About the left third of each row is shaded.
    for (int y = 0; y < 120; ++y) {
        // Bowl, stem, then foot.
        int half = y < 60 ? 50 - (y * y) / 90 : y < 95 ? 8 : 34;
        for (int x = -half; x <= half; ++x) {
            const int sx = w / 2 + x, sy = top + y;
            if (sx >= 0 && sx < w && sy >= 0 && sy < h)
                px[(size_t)sy * w + sx] = x < -half / 3 ? shade : gold;
        }
    }
    // Sparkles once it stands.
    for (int k = 0; k < 6 && n > 25; ++k) {
        // Each sparkle falls 3 rows a frame and wraps after 40, staying in rows 40 to 79; k * 17
        // staggers them. Columns run from 90 to 230, which is why the upright stroke below needs
        // no check on x.
        const int sx = w / 2 - 70 + k * 28, sy = h / 2 - 80 + ((n * 3 + k * 17) % 40);
        for (int d = -3; d <= 3; ++d) {
            if (sy >= 0 && sy < h)
                px[(size_t)sy * w + std::clamp(sx + d, 0, w - 1)] = rgb(255, 255, 220);
            if (sy + d >= 0 && sy + d < h)
                px[(size_t)(sy + d) * w + sx] = rgb(255, 255, 220);
        }
    }
    return px;
}

} // namespace

// Depends on n alone, with nothing kept between calls, so frames can be drawn in any order.
std::vector<uint32_t> mkmovie_introrgb(int n)
{
    const int w = MKMOVIE_INTROW, h = MKMOVIE_INTROH;
    std::vector<uint32_t> px((size_t)w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[(size_t)y * w + x] = rgb(20 + x / 16, 70 + y * 120 / h + x / 20, 30 + y / 8);
    // "KESTO" slides in from the left at 5 pixels a frame and stops in the
    // middle.
    const std::string name = "KESTO";
    const int scale = 8, tw = textwidth(name, scale);
    // At frame 0 the name lies wholly off the left edge; min holds it once it reaches the middle.
    const int x = std::min(-tw + 5 * n, (w - tw) / 2), y = 40;
    // The shadow goes first so that the name covers it.
    drawtext(px, w, h, name, x + 4, y + 4, scale, rgb(10, 40, 10));
    drawtext(px, w, h, name, x, y, scale, rgb(250, 240, 120));
    // The ball rolls right at 3 pixels a frame and bounces on the ground
    // line, losing a little height each time.
    const double r = 12, ground = h - 16 - r;
    // t runs from 0 to just under 1 within each bounce of 25 frames.
    const double period = 25.0, t = std::fmod(n, period) / period;
    // The peaks are 110, 88, 70.4 and 56.32 pixels over the four bounces of the intro.
    const double height = 110.0 * std::pow(0.8, std::floor(n / period));
    // 4t(1 - t) is 0 at the ground and 1 at t = 0.5. The height changes only where t is 0, so the
    // ball doesn't jump between bounces.
    const double by = ground - height * 4 * t * (1 - t);
    disc(px, w, h, 20 + 3.0 * n, by, r, rgb(250, 250, 250), rgb(30, 30, 30));
    return px;
}

std::vector<int16_t> mkmovie_chime()
{
    // 22050 * 100 / 25 = 88200 samples a channel, 4 seconds.
    const int frames = RATE * MKMOVIE_INTROFRAMES / 25;
    Wave left = synth_silence(frames), right = synth_silence(frames);
    // Three rising bell notes, panned left, centre, right.
    const double notes[3] = {523.25, 659.25, 783.99};
    const double starts[3] = {0.3, 0.8, 1.3};
    const float pans[3][2] = {{0.9f, 0.5f}, {0.7f, 0.7f}, {0.5f, 0.9f}};
    for (int i = 0; i < 3; ++i) {
        // The bell is built in mono, its partials before its envelope, and then mixed into both
        // sides. The last one starts at 1.3 s and lasts 2 s, so it ends inside the 4 s.
        Wave bell = synth_silence(RATE * 2);
        synth_sine(bell, RATE, notes[i], 0.5f);
        // Partials at 2.76 and 5.4 times the note are not whole multiples, which gives the
        // metallic sound of a bell.
        synth_sine(bell, RATE, notes[i] * 2.76, 0.2f);
        synth_sine(bell, RATE, notes[i] * 5.4, 0.08f);
        synth_attackdecay(bell, RATE, 0.004, 0.45);
        const int at = (int)(starts[i] * RATE);
        synth_mix(left, bell, at, pans[i][0] * 0.6f);
        synth_mix(right, bell, at, pans[i][1] * 0.6f);
    }
    std::vector<int16_t> l = synth_pcm16(left), r = synth_pcm16(right), out;
    out.reserve(l.size() * 2);
    // Left before right in each pair; one index serves both since the two waves were made equally
    // long.
    for (size_t i = 0; i < l.size(); ++i) {
        out.push_back(l[i]);
        out.push_back(r[i]);
    }
    return out;
}

// The values hang together: 100 frames of 40 ms are the 4 s the chime fills, and channels must
// match its interleaving. Change one and the others have to follow.
madenc::MovieLayout mkmovie_introlayout()
{
    madenc::MovieLayout s;
    s.width = MKMOVIE_INTROW;
    s.height = MKMOVIE_INTROH;
    s.frames = MKMOVIE_INTROFRAMES;
    s.framems = 40;
    s.keyevery = 25;
    s.q = 2;
    s.sound = mkmovie_chime();
    s.channels = 2;
    s.rate = RATE;
    return s;
}

std::vector<uint8_t> mkmovie_intro(std::vector<std::vector<uint32_t>>* decoded)
{
    return madenc::encodemovie(mkmovie_introlayout(), rgbsource(mkmovie_introrgb, MKMOVIE_INTROW, MKMOVIE_INTROH),
                               decoded);
}

// Sets no sound and no frame time, so the layout's defaults hold. The cup rises for 25 of the 50
// frames and then stands with its sparkles.
std::vector<uint8_t> mkmovie_complete()
{
    madenc::MovieLayout s;
    s.width = MKMOVIE_INTROW;
    s.height = MKMOVIE_INTROH;
    s.frames = 50;
    s.q = 3;
    return madenc::encodemovie(s, rgbsource(completergb, MKMOVIE_INTROW, MKMOVIE_INTROH));
}

std::vector<uint32_t> mkmovie_legalnotice()
{
    const int w = MKMOVIE_LEGALW, h = MKMOVIE_LEGALH;
    std::vector<uint32_t> px((size_t)w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[(size_t)y * w + x] = rgb(8, 12 + y / 24, 28 + y / 12);
    struct Line {
        const char* text;
        int scale;
        uint32_t colour;
    };
    const Line lines[] = {
        {"KESTO", 8, rgb(250, 240, 120)},
        {"The KU Veltane League Kesto Demo", 2, rgb(230, 230, 230)},
        {"", 2, 0},
        {"(c) VZ Raruvo. All rights reserved.", 2, rgb(230, 230, 230)},
        {"Clubs, players and stadiums are invented.", 2, rgb(200, 200, 200)},
        {"Any likeness to real ones is chance.", 2, rgb(200, 200, 200)},
        {"", 2, 0},
        {"Copying this program is not allowed.", 2, rgb(200, 200, 200)},
    };
    int y = 70;
    for (const Line& l : lines) {
        // Blank lines draw nothing but still move y down by their scale.
        if (*l.text) {
            const int tw = textwidth(l.text, l.scale);
            drawtext(px, w, h, l.text, (w - tw) / 2, y, l.scale, l.colour);
        }
        y += (MKFACE_ROWS + 4) * l.scale;
    }
    // Done last, over background and text alike, because rgb leaves the alpha byte 0.
    for (uint32_t& p : px)
        p |= 0xFF000000u;
    return px;
}
