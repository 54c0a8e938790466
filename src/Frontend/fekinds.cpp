// The draw kinds and object texts bound to the front end's drawing modules.
#include "Frontend/fekinds.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "7limra/img.h"
#include "Frontend/fefont.h"
#include "Frontend/fegfx.h"
#include "Frontend/fehooks.h"
#include "Frontend/feobj.h"
#include "Frontend/fepc.h"
#include "Frontend/fepoly.h"
#include "Frontend/fescreen.h"
#include "Frontend/feshape.h"
#include "Frontend/fetrace.h"
#include "Frontend/fplayer.h"
#include "Frontend/screens/teamchoice.h"
#include "cmn/shape.h"
#include "win/madplay.h"

namespace {

constexpr uint32_t BAK1 = FEOBJ_id("BAK1");

// The object's text in the font engine: the box, case, colour, then the
// literal text as it is, or one number or string.
void objectText(const FeTextSetup* t, const char* format, ...)
{
    FE_text.boxX = t->x, FE_text.boxY = t->y, FE_text.boxWidth = t->width;
    FE_text.align = t->alignment;
    FE_text.offsetX = t->offsetX, FE_text.offsetY = t->offsetY;
    FE_text.style = t->style;
    FE_text.upper = (uint32_t)t->upper, FE_text.lower = (uint32_t)t->lower;
    // With keepColour the colour of the text drawn before stays in force.
    if (!t->keepColour)
        FE_text.red = t->red, FE_text.green = t->green, FE_text.blue = t->blue;
    FeArg arg{0, nullptr};
    int count = 0;
    // At most one argument is passed on; with none, the format itself is the text and count stays
    // 0.
    if (t->args == 1) {
        va_list ap;
        va_start(ap, format);
        // Only the second character is looked at, so the format must begin with its conversion:
        // "%d" reads an int, anything else a string pointer.
        if (format[1] == 'd')
            arg.number = va_arg(ap, int);
        else
            arg.text = va_arg(ap, const char*);
        va_end(ap);
        count = 1;
    }
    FE_drawTextList(format, &arg, count);
}

// The kind tables call with the object alone, so this and the next function fix the translucent
// flag.
void pictureOpaque(FeObject* o)
{
    FE_drawPicture(o, 0);
}

void pictureTranslucent(FeObject* o)
{
    FE_drawPicture(o, 1);
}

void shaded(FeObject* o)
{
    FE_drawShadedPolygon(o);
}

void textured(FeObject* o)
{
    FE_drawTexturedPolygon(o);
}

void filtered(FeObject* o)
{
    FE_drawFilteredShape(o);
}

void openFont()
{
    FE_openFont();
}

} // namespace

// Finds the bank by the object's shape file, then the shape by name within it. A missing bank is
// traced; a missing shape is passed over silently.
void FE_drawPicture(FeObject* object, int translucent)
{
    FeObject& o = *object;
    // Fully clear: nothing to see (the renderer keeps no snapshot of it).
    if (translucent && o.f.alpha == 0)
        return;
    void* bank = FE_loadShapeFile(o.f.shapeFile);
    char name[5];
    if (!bank) {
        FE_codeText(o.f.shapeFile, name);
        FE_traceMissing("bank", name);
        return;
    }
    memcpy(name, &o.f.shape, 4);
    name[4] = 0;
    const SHAPEHDR* s = FE_locateshape(bank, name);
    if (!s)
        return;
    Image32 im = FE_graphics.image;
    int32_t sx = 0, sy = 0;
    shapegetposition(s, &sx, &sy);
    // The shape's own position is an offset added to the object's.
    const int32_t x = o.f.x + sx, y = o.f.y + sy;
    // Only the opaque call takes this shortcut, which ignores the object's position, size, flip
    // and draw count.
    if (!translucent && o.f.shape == BAK1) {
        // A backdrop: a copy, inside the clip rectangle only.
        FE_copyPictureRect(s, im->minx, im->miny, im->maxx - im->minx, im->maxy - im->miny);
        return;
    }
    // During a fade opaque pictures must also go through the fading blenders, then with 256 in
    // place of the object's alpha.
    const bool fading = IMG_fade.blend < 255;
    // The scaling blenders are used only when the object's size differs from the shape's in width
    // or height.
    const bool fits = s->width == o.f.width && s->height == o.f.height;
    const int opacity = translucent ? o.f.alpha : 256;
    // drawCount counts the extra passes: 0 draws once, 2 draws three times.
    for (int n = 0; n <= o.f.drawCount; ++n) {
        if (translucent || fading)
            fits ? IMG_blendfade(im, s, x, y, o.f.flip, opacity)
                 : IMG_blendscaledfade(im, s, x, y, o.f.width, o.f.height, o.f.flip, opacity);
        else
            fits ? IMG_blend(im, s, x, y, o.f.flip) : IMG_blendscaled(im, s, x, y, o.f.width, o.f.height, o.f.flip);
    }
}

int32_t FE_objectTextWidth(const FeObject* object, int32_t* lines)
{
    const FeObject& o = *object;
    // Both null and -1 mean that the object has no literal text.
    const char* literal = o.literalText && o.literalText != (const char*)-1 ? o.literalText : nullptr;
    *lines = 1;
    if (!FE_fontOpen() || (!literal && o.f.textId == FEOBJ_NOTEXT))
        return 0;
    char digits[16];
    FeArg arg{0, nullptr};
    const char* text = literal;
    if (literal) {
        arg.text = literal;
    } else if (o.flags & FEOBJ_NUMBER) {
        // For a number object textId is the value itself, not a string's index; 16 bytes hold any
        // 32-bit int with its sign and NUL.
        snprintf(digits, sizeof digits, "%d", (int)o.f.textId);
        text = arg.text = digits;
    } else {
        text = arg.text = FE_languageString(o.f.textId);
    }
    // Starts from 1, so "A\nB" gives 2 lines.
    for (const char* p = text; p && *p; ++p)
        *lines += *p == '\n';
    // A literal text's own codes count as they draw; others through "%s".
    const uint32_t style = FE_text.style;
    // Measuring a list takes its style from the shared text state, so the object's style is lent
    // to it and the old one put back, leaving later drawing unaffected.
    FE_text.style = o.f.textStyle;
    const int32_t width = literal ? FE_measureTextList(literal, nullptr, 0) : FE_measureTextList("%s", &arg, 1);
    FE_text.style = style;
    return width;
}

void FE_drawMovie(FeObject* object)
{
    MAD_drawframe(object->f.x, object->f.y);
}

// The tables are indexed by draw kind. Plain assignments make a second call harmless, but the
// hooks must be filled before the framework opens the font or loads a shape file through them.
void FE_bindDrawKinds()
{
    FeDrawFn* opaque = FEOBJ_opaqueKinds;
    FeDrawFn* clear = FEOBJ_translucentKinds;
    opaque[0] = pictureOpaque, clear[0] = pictureTranslucent;
    // Kind 1 blends with the object's alpha even when drawn from the opaque table.
    opaque[1] = clear[1] = pictureTranslucent;
    opaque[2] = clear[2] = nullptr;
    // Kinds 3, 6 and 8 set just the opaque entry; their translucent entries keep what the table
    // already holds.
    opaque[3] = FE_drawMovie;
    opaque[4] = clear[4] = FEOBJ_drawTeamBadge;
    opaque[5] = clear[5] = shaded;
    opaque[6] = nullptr;
    opaque[7] = clear[7] = FPLAYER_draw;
    opaque[8] = FE_dimBackground;
    opaque[9] = clear[9] = filtered;
    opaque[10] = clear[10] = textured;
    FEOBJ_drawText = objectText;
    fehooks.openFont = openFont;
    fehooks.closeFont = FE_closeFont;
    fehooks.loadShapeFile = FE_loadShapeFile;
    fehooks.refreshTeamBadges = FE_refreshTeamBadges;
}
