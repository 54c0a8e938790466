// The competition banner: measuring, placing, stepping and drawing.
#include "scene/overlay/banner.h"

#include <cstdio>
#include <cstring>

#include "7limra/inithal.h"
#include "scene/meshes/meshmem.h"
#include "scene/overlay/textovl.h"
#include "scene/pipeline/r3dview.h"
#include "scene/textures/dtexture.h"
#include "scene/textures/texbank.h"
#include "system/shellsvc.h"

namespace {

// Indexed by kind. Each line ends in '|', the last one too, because measure counts a line only
// when it meets the bar; text after the last bar would not be shown. At most MAXLINES lines are
// taken.
const char* const MESSAGES[BANNER_KINDS] = {
    "YOU ARE THROUGH|TO THE|NEXT ROUND|",
    "YOU ARE THROUGH|TO THE|QUARTER FINALS|",
    "YOU ARE THROUGH|TO THE|SEMI FINALS|",
    "YOU ARE THROUGH|TO THE|FINAL|",
    "YOU ARE OUT OF|THE COMPETITION|",
    "KU VELTANE LEAGUE|WINNER|",
    "KU VELTANE LEAGUE|RUNNER UP|",
    "EUROPEAN CUP|WINNER|",
    "EUROPEAN CUP|RUNNER UP|",
    "WORLD CLUB CUP|WINNER|",
    "WORLD CLUB CUP|RUNNER UP|",
    "WORLD CHAMPION|LEAGUE WINNER|",
    "WORLD CHAMPION|LEAGUE RUNNER UP|",
    "VZ DREAM FINAL|WINNER|",
    "VZ DREAM FINAL|RUNNER UP|",
};

constexpr int32_t MAXLINES = 5;
constexpr float BLANK = 20.0f, KERN = 6.0f, LEADING = 18.0f;
constexpr int32_t DRIVER_STATE = 4;

const OverlayGlyph empty{};

const OverlayGlyph& glyphOf(const CompetitionBanner* b, char c)
{
    return b->overlay ? b->overlay->glyphs[(uint8_t)c] : empty;
}

uint16_t bankOf(const CompetitionBanner* b, char c)
{
    return b->overlay ? b->overlay->bankOf[(uint8_t)c] : 0;
}

struct Lines {
    float width[MAXLINES] = {}, height[MAXLINES] = {};
    int32_t chars[MAXLINES] = {};
    int32_t count = 0;
};

Lines measure(const CompetitionBanner* b, const char* text)
{
    Lines l;
    for (const char* p = text; *p && l.count < MAXLINES; ++p) {
        const int32_t j = l.count;
        if (*p == '|') {
            ++l.count;
            continue;
        }
        if (*p == ' ') {
            l.width[j] += BLANK;
        } else {
            const OverlayGlyph& g = glyphOf(b, *p);
            l.width[j] += (float)g.width - KERN;
            if ((float)g.height > l.height[j])
                l.height[j] = (float)g.height;
        }
        ++l.chars[j];
    }
    return l;
}

// The block's top, so that it is centred on y = 0.
float topOf(const Lines& l)
{
    // Each case adds the lines above the middle, half the middle line if the count is odd, and the
    // gaps of 18 down to the centre. This is exact for lines of equal height: two of 40 give 49,
    // and the bottom falls at 49 - 40 - 18 - 40 = -49.
    const float* H = l.height;
    switch (l.count) {
    case 1: return H[0] * 0.5f;
    case 2: return H[0] + 9.0f;
    case 3: return H[1] * 0.5f + H[0] + 18.0f;
    case 4: return H[1] + H[0] + 27.0f;
    case 5: return H[2] * 0.5f + H[1] + H[0] + 36.0f;
    default: return 0.0f;
    }
}

void addLetter(CompetitionBanner* b, char c, float x, float base)
{
    const OverlayGlyph& g = glyphOf(b, c);
    const float w = (float)g.width, h = (float)g.height;
    const int32_t n = b->letterCount++;
    float* k = b->corners + 12 * n;
    const float pts[12] = {x, base, 0, x + w, base, 0, x + w, base + h, 0, x, base + h, 0};
    memcpy(k, pts, sizeof pts);
    // The corners run bottom-left, bottom-right, top-right, top-left on the
    // screen (y up): each takes the glyph's texture corner of that place.
    const int texCorner[4] = {3, 2, 1, 0};
    for (int i = 0; i < 4; ++i) {
        R3DVertex& v = b->vertices[4 * n + i];
        v = R3DVertex{};
        v.colour = 0xFFFFFFFFu;
        v.colour2 = 0;
        v.u = g.u[texCorner[i]];
        v.v = g.v[texCorner[i]];
    }
    b->bankIndex[n] = bankOf(b, c);
}

void freeArrays(CompetitionBanner* b)
{
    MESH_free(b->corners);
    MESH_free(b->vertices);
    MESH_free(b->bankIndex);
    b->letterCount = 0;
}

} // namespace

const char* BANNER_message(int32_t kind)
{
    return kind >= 0 && kind < BANNER_KINDS ? MESSAGES[kind] : nullptr;
}

void BANNER_init(CompetitionBanner* b, int32_t kind, TextOverlay* overlay)
{
    // Wipes the array pointers too, so a built banner needs BANNER_free before it is set up again.
    // BANNER_build needs this call before its first run, since it begins by freeing.
    memset(b, 0, sizeof *b);
    b->kind = kind;
    b->overlay = overlay;
}

bool BANNER_build(CompetitionBanner* b)
{
    freeArrays(b);
    b->revealed = 0;
    const char* message = BANNER_message(b->kind);
    if (!message)
        return false;
    char text[BANNER_TEXTMAX];
    snprintf(text, sizeof text, "%s", message);
    // The length counts spaces and bars, which make no quad, so it is an upper bound: the 31
    // characters of kind 4 give 25 letters.
    const int32_t n = (int32_t)strlen(text);
    b->corners = MESH_alloc<float>(12 * (int64_t)n, "banner corners");
    b->vertices = MESH_alloc<R3DVertex>(4 * (int64_t)n, "banner vertices");
    b->bankIndex = MESH_alloc<uint16_t>(n, "banner banks");
    if (!b->corners || !b->vertices || !b->bankIndex) {
        freeArrays(b);
        return false;
    }
    const Lines l = measure(b, text);
    float y = topOf(l);
    const char* p = text;
    for (int32_t j = 0; j < l.count; ++j) {
        float x = -0.5f * l.width[j] - 18.0f;
        // The letters of a line share this bottom edge, so a lower glyph stands on it instead of
        // hanging from the top.
        const float base = y - l.height[j];
        // p walks the text that measure counted; chars leaves out the bar, which is stepped over
        // after the loop.
        for (int32_t i = 0; i < l.chars[j]; ++i, ++p) {
            if (*p == ' ') {
                x += BLANK - KERN;
                continue;
            }
            addLetter(b, *p, x, base);
            x += (float)glyphOf(b, *p).width - KERN;
        }
        ++p;   // the line's '|'
        y -= l.height[j] + LEADING;
    }
    // A half turn about the y axis; BANNER_draw gives it to the camera together with the position
    // 600 units along z.
    const float rotation[9] = {-1, 0, 0, 0, 1, 0, 0, 0, -1};
    memcpy(b->rotation, rotation, sizeof rotation);
    b->position[0] = b->position[1] = 0.0f;
    b->position[2] = 600.0f;
    return true;
}

int BANNER_step(CompetitionBanner* b, int32_t)
{
    // One letter a call, each with its sound. The result is 1 from the call that reveals the last
    // letter on, and at once for a banner without letters, so a caller waiting for 1 is not held
    // up by a failed build.
    if (b->revealed < b->letterCount) {
        ++b->revealed;
        if (shellservices.AUD_setuivolume)
            shellservices.AUD_setuivolume(shellservices.AUD_getoption ? shellservices.AUD_getoption(0) : 0);
        if (shellservices.AUD_playuisound)
            shellservices.AUD_playuisound(90);
    }
    return b->revealed >= b->letterCount ? 1 : 0;
}

void BANNER_draw(CompetitionBanner* b)
{
    if (b->letterCount <= 0 || !b->vertices)
        return;
    GLIMRA_TABLE.setstate(DRIVER_STATE, 0);
    R3D_setFieldOfView(1.0f / 12.0f);
    R3D_setCamera(b->rotation, b->position);
    // A stride of a whole vertex lets the projection write positions straight into vertices and
    // leaves the colours and u, v between them alone.
    R3D_setOutputStride((int32_t)sizeof(R3DVertex));
    R3D_project(4 * b->letterCount, b->corners, b->vertices);
    // No 16-bit bank number equals -1, so the first letter always selects its texture; after that
    // a selection is made only when the bank changes.
    int32_t selected = -1;
    for (int32_t n = 0; n < b->letterCount && n <= b->revealed; ++n) {
        if (b->bankIndex[n] != selected) {
            selected = b->bankIndex[n];
            const TextureBankList* list = b->overlay ? b->overlay->banks : nullptr;
            const TextureBank* bank = list && selected < list->bankCount ? list->banks[selected] : nullptr;
            DTEX_select(bank ? bank->current : nullptr);
        }
        R3DVertex* v = b->vertices + 4 * n;
        for (int i = 0; i < 4; ++i) {
            // Overwrites the projected depth, so it has to follow R3D_project; the letters all end
            // up at one depth.
            v[i].z = 0.99f;
            v[i].w = 1.01f;
        }
        // The quad is drawn in both corner orders, so it is given in either winding.
        GLIMRA_TABLE.drawquad(&v[3], &v[2], &v[1], &v[0]);
        GLIMRA_TABLE.drawquad(&v[0], &v[1], &v[2], &v[3]);
    }
    GLIMRA_TABLE.setstate(DRIVER_STATE, 1);
}

void BANNER_free(CompetitionBanner* b)
{
    freeArrays(b);
    b->revealed = 0;
}

MatchBanner* BANNER_new(int32_t kind, TextOverlay* overlay)
{
    if (!BANNER_message(kind))
        return nullptr;
    MatchBanner* b = new (ARENA_NEW) MatchBanner;
    if (!b)
        return nullptr;
    BANNER_init(b, kind, overlay);
    // A failed build leaves letterCount 0 and the banner is still returned: it draws nothing, and
    // its first step reports the end.
    BANNER_build(b);
    return b;
}

void BANNER_delete(MatchBanner* b)
{
    if (!b)
        return;
    BANNER_free(b);
    ARENA_delete(b);
}
