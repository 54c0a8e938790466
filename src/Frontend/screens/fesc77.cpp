// The credits screen.
#include "Frontend/screens/fesc77.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "Frontend/febase.h"
#include "Frontend/fefont.h"
#include "Frontend/femouse.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/fescreen.h"
#include "Frontend/feshape.h"
#include "Frontend/festate.h"
#include "system/arena.h"
#include "system/gamefile.h"

namespace {

// Runs the credits from one block, L, that lives from the pre-enter message to the purge. Entry
// loads the file and a line buffer and fills the slots. Each tick then scrolls, which refills the
// slots and turns the ring once a whole line has gone by, and places the text objects. The pass
// counter, raised while filling or moving the top, tells the tick when to leave.
CreditsLocals* L;

bool linebreak(uint8_t c)
{
    return c == 10 || c == 13;
}

bool letter(uint8_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

FeObject* slotobject(int n)
{
    // Named once: the objects are looked up every frame.
    static const auto ids = [] {
        std::array<uint32_t, SC77_LINES> made{};
        for (int i = 0; i < SC77_LINES; i++) {
            char id[8];
            snprintf(id, sizeof id, "TX%02d", i);
            made[i] = FE_makeId(id);
        }
        return made;
    }();
    // Callers pass ring + i, which can reach 32, so the index wraps: ring 16 and slot 3 give 19,
    // object TX02.
    return FEOBJ_findObject(ids[n % SC77_LINES]);
}

void release()
{
    if (!L)
        return;
    // The buffer and the file are reached only through L, so they go before L itself.
    if (L->text.buffer)
        ARENA_free(L->text.buffer);
    if (L->file)
        ARENA_free(L->file);
    ARENA_purgememadr(L);
    L = nullptr;
}

void enter(ScreenState* screen, int message, uint32_t parameter)
{
    release();
    L = (CreditsLocals*)ARENA_reservememadrz("FESC77 Locals", sizeof(CreditsLocals), 0);
    FE_setHighlight(screen, FEOBJ_id("TX00"));
    FE_screenInit(screen, message, parameter, nullptr);
    if (!L)
        return;
    uint32_t size = 0;
    L->file = FILE_LoadSized(SC77_FILE, 0, &size);
    char* buffer = (char*)ARENA_alloc(SC77_BUFSIZE, "tmp buf", "FESC77");
    L->savedMouse = FE_mouseFlag;
    if (FE_mouseFlag) {
        // The cursor put where the mouse is, then no mouse until the end.
        FEMOUSE_showCursor();
        FEMOUSE_updateCursor();
        FE_mouseFlag = 0;
    }
    FE_resetEscape();
    // The tick and release() still read text.buffer after this return, so the locals' block has to
    // start zeroed.
    if (!buffer)
        return;
    SC77_openText(&L->text, (const uint8_t*)L->file, L->file ? size : 0, buffer);
    SC77_placeLines(L);
}

} // namespace

// ---- The text ----

void SC77_openText(CreditsText* text, const uint8_t* data, uint32_t size, char* buffer)
{
    *text = CreditsText{};
    text->buffer = buffer;
    text->start = data;
    text->end = data ? data + size : nullptr;
    if (data)
        if (const void* nul = memchr(data, 0, size))
            text->end = (const uint8_t*)nul;
    text->top = text->start;
    SC77_prepareLines(text);
}

const uint8_t* SC77_nextLine(const CreditsText* text, const uint8_t* at)
{
    while (at < text->end && !linebreak(*at))
        at++;
    if (at >= text->end)
        return text->end;
    // CR takes one more character with it, LF only itself.
    return *at == 13 ? std::min(at + 2, text->end) : at + 1;
}

void SC77_copyLine(const CreditsText* text, const uint8_t* at, char* out, int room)
{
    uint8_t (*map)(uint8_t) = nullptr;
    const uint8_t* next = SC77_nextLine(text, at);
    // The prefix is two backslash characters and a letter; the length test keeps the look at at[2]
    // inside this line.
    if (next - at >= 3 && at[0] == '\\' && at[1] == '\\' && letter(at[2])) {
        if (at[2] == 'l' || at[2] == 'L')
            map = FE_mapLower;
        else if (at[2] == 'u' || at[2] == 'U')
            map = FE_mapUpper;
        at += 3;
    }
    // The line's break characters draw nothing: they stay out.
    int n = 0;
    // A line longer than the room is cut: with 240 bytes a slot, 239 characters and the NUL.
    for (; at < next && !linebreak(*at) && n < room - 1; at++)
        out[n++] = (char)(map ? map(*at) : *at);
    out[n] = 0;
}

void SC77_prepareLines(CreditsText* text)
{
    const uint8_t* at = text->top;
    for (int i = 0; i < SC77_LINES; i++) {
        char* out = text->buffer + i * SC77_LINEROOM;
        text->line[i] = out;
        text->width[i] = -1;
        if (at >= text->end) {
            text->passes++;
            at = text->start;
        }
        if (!text->start) {
            out[0] = 0;
            continue;
        }
        SC77_copyLine(text, at, out, SC77_LINEROOM);
        at = SC77_nextLine(text, at);
    }
}

// ---- The screen ----

const CreditsLocals* SC77_locals()
{
    return L;
}

void SC77_scroll(CreditsLocals* l)
{
    l->scroll = (uint16_t)(l->scroll + SC77_STEP);
    // Two pixels a tick make a line every 16 ticks: 30 goes to 32, which wraps to 0.
    if (l->scroll > 31) {
        l->scroll = (uint16_t)(l->scroll - 32);
        CreditsText& t = l->text;
        t.top = SC77_nextLine(&t, t.top);
        if (t.top >= t.end) {
            t.passes++;
            t.top = t.start;
        }
        SC77_prepareLines(&t);
        // The ring turns together with the top line, so each line still on screen keeps its
        // object, and the object that left the top takes the new bottom line.
        l->ring = (uint16_t)((l->ring + 1) % SC77_LINES);
    }
    SC77_placeLines(l);
}

void SC77_placeLines(CreditsLocals* l)
{
    for (int i = 0; i < SC77_LINES; i++) {
        FeObject* o = slotobject(l->ring + i);
        if (!o)
            continue;
        const char* line = l->text.line[i] ? l->text.line[i] : "";
        o->literalText = line;
        int32_t& measured = l->text.width[i];
        // While no font is open the width stays -1, and the next placing tries again.
        if (measured < 0 && FE_fontOpen())
            measured = FE_measureTextStyle(line, o->f.textStyle);
        const int32_t width = std::max(measured, 0);
        o->f.x = (uint16_t)std::clamp((640 - width) / 2, 0, 639);
        o->f.width = (uint16_t)std::clamp(width, 1, 640);
        // Above the screen's top the object stays at 0 and its text moves
        // up instead.
        const int32_t y = SC77_PITCH * i - o->f.height - l->scroll - 1;
        o->f.y = (uint16_t)std::max(y, 0);
        // With height 20 and scroll 10, slot 0 has y -31: the object sits at 0 and its text at
        // -31.
        o->f.textY = (uint16_t)(int16_t)(y - o->f.y);
        o->f.textX = 0;
        FEOBJ_show(o, 1);
    }
}

int FESC77(ScreenState* screen, int message, uint32_t parameter)
{
    switch (message) {
    case FEMSG_PRE_ENTER:
        enter(screen, message, parameter);
        return 0;
    case FEMSG_POST_ENTER:
        FE_setTeamBadges(0, -1);
        return 0;
    case FEMSG_TICK_SCREEN:
        if (L && L->text.buffer)
            SC77_scroll(L);
        // Tested after the scroll, so a pass counted in this tick leaves at once.
        if (!L || !L->text.buffer || L->text.passes)
            FE_changeScreen("SC65");
        return 0;
    case FEMSG_START_PUSHED:
        FE_changeScreen("SC65");
        return FEMSG_RETURN_CANCEL_FURTHER_PROCESSING;
    case FEMSG_EXIT:
        FE_armEscape();
        return 0;
    case FEMSG_PURGE:
        if (L)
            FE_mouseFlag = L->savedMouse;
        // Last, because the saved mouse flag is read from the block this frees.
        release();
        return 0;
    default:
        return FE_screenDefault(screen, message, parameter);
    }
}
