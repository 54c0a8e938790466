// Popup elements: icons and text lines, and the texts made from messages.
#include "scene/overlay/popelem.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "database/fclg.h"
#include "database/matchside.h"
#include "font/fontobj.h"
#include "match/stat.h"
#include "scene/overlay/igpopup.h"
#include "scene/textures/texbank.h"
#include "system/arena.h"
#include "win/drawshp.h"

namespace {

// Makes the parts of a match popup: icons drawn from a shape bank, and single text lines centred
// in their box. POPELEM_create picks the class by kind, init then places the element and looks up
// its icon or fixed caption, and draw paints it. Texts that depend on the match are composed by
// POPELEM_messageText from the message, the match log and the language strings, into a buffer of
// the caller. Such buffers hold POPELEM_TEXTLEN bytes, and longer texts are cut to fit with their
// NUL.
constexpr int32_t ICONS = 8;
constexpr int32_t LASTCAPTION = 27;
// Indexed by element kind, so the order is fixed by the kinds 0 to 7.
const char* const ICONNAMES[ICONS] = {"son", "soff", "inj", "equl", "owng", "scor", "ylcd", "rdcd"};
const char INVALIDTEXT[] = "Invalid Text Id";
const char INVALIDPLAYER[] = "Invalid player";

// The two possession kinds and the three forfeit kinds must stay consecutive, because
// POPELEM_messageText subtracts the first of each group to get an array index or a string id.
enum : int32_t {
    TEXT_TEAM0 = 29,
    TEXT_TEAM1 = 30,
    TEXT_NAME = 31,
    TEXT_TEAM = 32,
    TEXT_GOALS0 = 33,
    TEXT_GOALS1 = 34,
    TEXT_POSSESSION0 = 35,
    TEXT_POSSESSION1 = 36,
    TEXT_CORNERS0 = 37,
    TEXT_CORNERS1 = 38,
    TEXT_SHOTS0 = 39,
    TEXT_SHOTS1 = 40,
    TEXT_GOALSINMATCH = 41,
    TEXT_MINUTE = 42,
    TEXT_FORFEIT1 = 43,
    TEXT_FORFEIT2 = 44,
    TEXT_FORFEIT3 = 45,
};

// String ids of the texts that are language strings.
constexpr int CAPTIONBASE = 1000;
// Kept apart because the last caption does not follow the running ids that start at CAPTIONBASE.
constexpr int CAPTIONLAST = 1034;   // kind 27
constexpr int FORFEITSTRINGS = 1035;

// textSize limits the read, so a fixed-size field without a NUL can be passed. out must hold
// POPELEM_TEXTLEN bytes and is always ended; a null text gives an empty one.
void copyBounded(char* out, const char* text, size_t textSize)
{
    size_t n = text ? strnlen(text, textSize) : 0;
    if (n > POPELEM_TEXTLEN - 1)
        n = POPELEM_TEXTLEN - 1;
    if (n)
        memcpy(out, text, n);
    out[n] = 0;
}

void teamName(int32_t team, char* out)
{
    // A team other than 0 or 1, or one without a view, gives an empty name. The sizeof below does
    // not evaluate v, so it is valid when v is null.
    const TeamView* v = team == 0 || team == 1 ? matchteamsetup[team].view : nullptr;
    copyBounded(out, v ? v->name : nullptr, sizeof v->name);
}

// The value is narrowed to int because the formats read an int, so a format passed here must take
// exactly one.
void number(int64_t value, const char* format, char* out)
{
    snprintf(out, POPELEM_TEXTLEN, format, (int)value);
}

const TeamMatchStats& stats(int team)
{
    return matchlog.teams[team].stats;
}

} // namespace

void PopupElement::place(int32_t px, int32_t py, int32_t w, int32_t h, int32_t kind)
{
    x = px, y = py, width = w, height = h;
    elementKind = kind;
}

bool ShapeElement::init(int32_t px, int32_t py, int32_t w, int32_t h, int32_t kind, const PopupContext& c)
{
    place(px, py, w, h, kind);
    shape = nullptr;
    if (!c.bank || kind < 0 || kind >= ICONS)
        return false;
    // The shape stays in the bank and is only pointed to, so the bank must stay loaded as long as
    // the element is drawn.
    shape = c.bank->shapeAt(c.bank->indexOf(ICONNAMES[kind]));
    return shape != nullptr;
}

bool ShapeElement::draw(WIND*)
{
    if (!shape)
        return false;
    scaleshapeat(shape, x, y, width, height);
    return true;
}

// Only caption kinds get their text here; the others start empty and draw nothing until setText is
// called.
bool TextElement::init(int32_t px, int32_t py, int32_t w, int32_t h, int32_t kind, const PopupContext& c)
{
    place(px, py, w, h, kind);
    font = c.font;
    text[0] = 0;
    if (kind >= POPELEM_FIRSTCAPTION && kind <= LASTCAPTION)
        setText(POPELEM_caption(kind));
    return true;
}

bool TextElement::draw(WIND*)
{
    // Tested before the font, so an empty line succeeds even without one.
    if (!text[0])
        return true;
    if (!font)
        return false;
    float tx, ty, tw, th;
    FONTtextextent(font, text, &tx, &ty, &tw, &th);
    float px = (float)x, py = (float)y + ((float)height - th) / 2.0f + 1.0f;
    // Only text narrower than the box is centred: x 100, width 80 and a text of 60 give 109.5.
    // Wider text starts at the left edge and runs out on the right.
    if (tw < (float)width)
        px += ((float)width - tw) / 2.0f - 0.5f;
    FONTdrawtext(font, px, py, 0.0f, text);
    return true;
}

void TextElement::setText(const char* t)
{
    copyBounded(text, t, POPELEM_TEXTLEN);
    POPELEM_upper(text);
}

// Null for POPELEM_NONE, for a kind out of range and for a full arena. The element is unusable
// until its init has run.
PopupElement* POPELEM_create(int32_t kind)
{
    if (kind < 0 || kind >= POPELEM_KINDS || kind == POPELEM_NONE)
        return nullptr;
    if (kind < ICONS)
        return new (ARENA_NEW) ShapeElement();
    return new (ARENA_NEW) TextElement();
}

void POPELEM_free(PopupElement* element)
{
    ARENA_delete(element);
}

void POPELEM_upper(char* text)
{
    // Works on unsigned bytes, as accented letters would be negative in a signed char. The upper
    // ranges follow Latin-1, where capitals lie 32 lower: 0xE9 becomes 0xC9. 0xF7, the division
    // sign, is left out.
    for (auto* p = reinterpret_cast<uint8_t*>(text); *p; ++p)
        if ((*p >= 'a' && *p <= 'z') || (*p >= 0xE0 && *p <= 0xF6) || *p >= 0xF8)
            *p = (uint8_t)(*p - 32);
}

// Never returns null: a kind out of range and a missing or empty string all give the invalid text.
const char* POPELEM_caption(int32_t kind)
{
    if (kind < POPELEM_FIRSTCAPTION || kind > LASTCAPTION)
        return INVALIDTEXT;
    int id = kind == LASTCAPTION ? CAPTIONLAST : CAPTIONBASE + (kind - POPELEM_FIRSTCAPTION);
    const char* s = FCLG_getString(id);
    return s && *s ? s : INVALIDTEXT;
}

// Replaces the first %s only and copies other percent signs as they are, since the pattern is not
// used as a printf format: "A %s B %s" with "X" gives "A X B %s". A null value just removes the
// mark. out must not overlap either input, as it is written while they are read.
void POPELEM_substitute(const char* pattern, const char* value, char out[POPELEM_TEXTLEN])
{
    size_t n = 0;
    bool replaced = false;
    auto put = [&](char c) {
        if (n < POPELEM_TEXTLEN - 1)
            out[n++] = c;
    };
    for (const char* p = pattern ? pattern : ""; *p; ++p) {
        if (!replaced && p[0] == '%' && p[1] == 's') {
            for (const char* v = value; v && *v; ++v)
                put(*v);
            replaced = true;
            ++p;
            continue;
        }
        put(*p);
    }
    out[n] = 0;
}

void POPELEM_messageText(int32_t kind, const IgPopupMessage& m, char out[POPELEM_TEXTLEN])
{
    // A kind not handled below leaves this empty text.
    out[0] = 0;
    int32_t possession[2] = {0, 0};
    switch (kind) {
    case TEXT_TEAM0: teamName(0, out); break;
    case TEXT_TEAM1: teamName(1, out); break;
    case TEXT_NAME:
        copyBounded(out, m.name, sizeof m.name);
        if (!out[0])
            copyBounded(out, INVALIDPLAYER, sizeof INVALIDPLAYER);
        break;
    case TEXT_TEAM: teamName(m.team, out); break;
    // The remainder keeps a score to two digits, so 100 would show as 0.
    case TEXT_GOALS0: number(matchlog.score[0] % 100, "%d", out); break;
    case TEXT_GOALS1: number(matchlog.score[1] % 100, "%d", out); break;
    case TEXT_POSSESSION0:
    case TEXT_POSSESSION1:
        IGPOPUP_getPossession(&possession[0], &possession[1]);
        number(possession[kind - TEXT_POSSESSION0], "%d%%", out);
        break;
    case TEXT_CORNERS0: number((int32_t)stats(0).corners, "%d", out); break;
    case TEXT_CORNERS1: number((int32_t)stats(1).corners, "%d", out); break;
    case TEXT_SHOTS0: number((int32_t)stat_ontarget(stats(0)), "%d", out); break;
    case TEXT_SHOTS1: number((int32_t)stat_ontarget(stats(1)), "%d", out); break;
    case TEXT_GOALSINMATCH: number(m.goalsInMatch, "%d", out); break;
    // Whole minutes, rounded down and padded to two digits: a time of 305 gives "05 min".
    case TEXT_MINUTE: number(m.time / 60, "%02d min", out); break;
    case TEXT_FORFEIT1:
    case TEXT_FORFEIT3: copyBounded(out, FCLG_getString(FORFEITSTRINGS + (kind - TEXT_FORFEIT1)), POPELEM_TEXTLEN); break;
    case TEXT_FORFEIT2: {
        // A buffer of its own, because POPELEM_substitute reads the name while it fills out.
        char name[POPELEM_TEXTLEN];
        teamName(m.team, name);
        POPELEM_substitute(FCLG_getString(FORFEITSTRINGS + 1), name, out);
        break;
    }
    default: break;
    }
}
