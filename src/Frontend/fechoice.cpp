// Choice lists, arrows, framework flags and the menu remap.
#include "Frontend/fechoice.h"

#include <algorithm>
#include <cstring>

#include "Frontend/febase.h"
#include "Frontend/fecm.h"
#include "Frontend/fecontrollers.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/fescreen.h"
#include "Frontend/festate.h"
#include "cmn/ticks.h"
#include "database/matchside.h"
#include "system/inputsvc.h"

// Runs the pop-up choice lists, finds and animates the arrows beside a selector button, keeps a
// few framework flags and swaps one menu file name for another by the state of the game. A list is
// opened, moved and closed in that order, and opening draws it through a move of 0. The arrow
// functions share one pair of pointers, which FE_findArrows fills and FE_stopArrows clears. The
// remap stores no result and reads mode, link and teams afresh at each call.
uint8_t FE_setupMode;
uint8_t FE_specialMenu;

namespace {

struct Choice {
    int listShowing;
    FeObject* arrows[2];        // left, right
    int changing;
    uint16_t stamp;
};
Choice C;

constexpr int ARROWNEAR = 12, ARROWGAP = 40;

void setshape(uint32_t object, uint32_t shape)
{
    if (FeObject* o = FEOBJ_findObject(object); o && o->f.shape != shape) {
        o->f.shape = shape;
        FEOBJ_setRedraw(o);
    }
}

uint32_t entryid(const ChoiceList* list, uint32_t i)
{
    return list->ids && i < list->count ? list->ids[i] : 0;
}

} // namespace

// ---- Choice lists ----

uint32_t FE_choiceIcon(uint32_t entry)
{
    if (entry == FEOBJ_id("IC12"))
        return FEOBJ_id("IC13");
    if (entry == FEOBJ_id("IC13"))
        return FEOBJ_id("IC12");
    return entry;
}

void FE_openChoiceList(ChoiceList* list, ChoiceList** openList, uint32_t* savedIndex)
{
    if (!list || !list->index)
        return;
    // The caller's pointer refers to the list itself, not to a copy, so the list has to outlive
    // the pop-up.
    if (openList)
        *openList = list;
    // Taken before the move of 0 below, which may clamp the index, so the caller can put back
    // exactly what it had.
    if (savedIndex)
        *savedIndex = *list->index;
    FE_setControllerEnabled(list->slot, 1);
    FE_setControllerEnabled(FE_CHOICESLOT, 1);
    FE_moveChoiceList(0, list);
    C.listShowing = 1;
}

void FE_moveChoiceList(int delta, ChoiceList* list)
{
    if (!list || !list->index || list->count == 0)
        return;
    // The sum is made in 64 bits so that a step below zero stays negative instead of wrapping:
    // index 0 with delta -1 gives 0, and index 5 of 6 entries with delta +1 stays 5. A count of 0
    // has to be refused above, as the range would then end at -1.
    const int64_t i = std::clamp<int64_t>((int64_t)*list->index + delta, 0, list->count - 1);
    *list->index = (uint32_t)i;
    const uint32_t entry = entryid(list, (uint32_t)i);
    if (FeObject* e = FEOBJ_findObject(entry))
        if (FeObject* hi = FEOBJ_findObject(FEOBJ_id("HI01"))) {
            // The highlight sits 7 to the left of its entry and 3 above it. An entry at x 4 gives
            // 0, where a bare cast of -3 would give 65533.
            hi->f.x = (uint16_t)std::max(0, e->f.x - 7);
            hi->f.y = (uint16_t)std::max(0, e->f.y - 3);
            FEOBJ_setRedraw(hi);
        }
    if (list->texts)
        FEOBJ_textId(list->caption, list->texts[i]);
    setshape(list->icon, FE_choiceIcon(entry));
}

// The index is left alone, so a caller that cancels writes the saved index back itself; doing so
// before this call makes the icon follow it.
void FE_closeChoiceList(uint32_t buttonId, ChoiceList** openList)
{
    ChoiceList* list = openList ? *openList : nullptr;
    if (list) {
        FE_setControllerEnabled(list->slot, 0);
        FE_setControllerEnabled(FE_CHOICESLOT, 0);
        FEOBJ_textId(buttonId, list->closeText);
        if (list->index && list->count)
            setshape(list->icon, FE_choiceIcon(entryid(list, std::min<uint32_t>(*list->index, list->count - 1u))));
    }
    if (openList)
        *openList = nullptr;
    C.listShowing = 0;
}

int FE_choiceListShowing()
{
    return C.listShowing;
}

// ---- Arrows ----

int FE_isSelector(const FeObject* object)
{
    return object && (object->f.subtype2 == 133 || object->f.subtype2 == 134);
}

void FE_findArrows(FeObject* selector)
{
    FeObjectPool* pool = FEOBJ_pool();
    if (!selector || !pool)
        return;
    const int sx = selector->f.x, sy = selector->f.y, sr = sx + selector->f.width;
    FeObject* found[2] = {};
    int best[2] = {ARROWGAP, ARROWGAP};
    // The arrows share one id, so only position tells left from right. For a selector at x 200 and
    // 100 wide, an arrow at 170 and 20 wide has a left gap of 10 and a right gap of -130, which
    // makes it the left one. Gaps of 0 to 39 count, the nearest arrow wins, and on a tie the first
    // in the pool.
    for (int i = 0; i < pool->count; i++) {
        FeObject* a = &pool->objects[i];
        if (a->f.id != FEOBJ_id("AR01") || std::abs((int)a->f.y - sy) >= ARROWNEAR)
            continue;
        const int left = sx - (a->f.x + a->f.width), right = a->f.x - sr;
        if (left >= 0 && left < best[0])
            best[0] = left, found[0] = a;
        if (right >= 0 && right < best[1])
            best[1] = right, found[1] = a;
    }
    for (int k = 0; k < 2; k++)
        if (found[k])
            C.arrows[k] = found[k];
}

void FE_startArrows(FeObject* selector)
{
    if (!FE_isSelector(selector))
        return;
    FE_findArrows(selector);
    // At 13653 / 65536, about 0.21 frames a tick, the way from frame 0 to 5 takes some 24 ticks.
    // An arrow that is already animated keeps its run, since FECM_RESTART is not given.
    for (FeObject* a : C.arrows)
        if (FEOBJ_index(a) >= 0)
            FECM_startAnim(a, 0, 5, 13653, FECM_LOOP | FECM_PINGPONG);
}

void FE_stopArrows(FeObject* selector)
{
    if (!FE_isSelector(selector))
        return;
    // Taken by reference so that the shared pair itself is cleared, and cleared only after the
    // stop, which needs the pointer to find the animation.
    for (FeObject*& a : C.arrows) {
        if (FEOBJ_index(a) >= 0)
            FECM_stopAnim(a);
        a = nullptr;
    }
}

void FE_resetArrows()
{
    FeObjectPool* pool = FEOBJ_pool();
    for (int i = 0; pool && i < pool->count; i++) {
        FeObject* s = &pool->objects[i];
        if (!FE_isSelector(s))
            continue;
        FE_findArrows(s);
        for (FeObject* a : C.arrows)
            if (FEOBJ_index(a) >= 0 && a->f.shape != FEOBJ_id("AT00")) {
                a->f.shape = FEOBJ_id("AT00");
                FEOBJ_setRedraw(a);
            }
        // Only the first selector in the pool is dealt with.
        return;
    }
}

FeObject* FE_arrow(int right)
{
    FeObject* a = C.arrows[right ? 1 : 0];
    return FEOBJ_index(a) >= 0 ? a : nullptr;
}

void FE_closeOpenSelector()
{
    FeBase* b = FE_base();
    if (!b->selectorOpen)
        return;
    FeObject* s = FEOBJ_findObject(b->selector);
    if (s)
        FE_highlightObject(s);
    FE_stopArrows(s);
    b->selectorOpen = 0;
    for (uint8_t& slot : b->selectorSlots) {
        if (slot)
            FE_setControllerEnabled(slot, 0);
        slot = 0;
    }
}

// ---- Framework flags ----

void FE_setChanging(int on)
{
    C.changing = on != 0;
}

int FE_isChanging()
{
    return C.changing;
}

void FE_blockStartShortcut()
{
    FE_base()->startBlocked = 1;
}

void FE_allowStartShortcut()
{
    FE_base()->startBlocked = 0;
}

void FE_stampTicks()
{
    // Only the low 16 bits are kept, so an age has to be taken as a 16-bit difference: a stamp of
    // 65530 compared at tick 4 gives 10.
    C.stamp = (uint16_t)getticks();
}

uint16_t FE_inputStamp()
{
    return C.stamp;
}

// ---- Menu remap ----

namespace {

bool is(const char* a, const char* b)
{
    return strcmp(a, b) == 0;
}

bool teamsset()
{
    return matchteamsetup[0].view || matchteamsetup[1].view;
}

// The first rule that matches decides, and its answer is not remapped again, so the order of the
// steps is part of the result.
const char* remap(const char* name)
{
    const uint16_t mode = FE_getGameMode();
    // Season and cup can both hold, when the game mode is a season while FE_setupMode names a
    // custom cup. Steps 4 and 6 then favour the season, step 5 the cup.
    const bool cup = mode == GAMEMODE_CUSTOMCUP || FE_setupMode == GAMEMODE_CUSTOMCUP;
    const bool season = mode == GAMEMODE_SEASON;
    const bool teams = teamsset();
    const int special = FE_specialMenu;
    // 1. In a match.
    if (svc_inmatch() || (FE_inMatchFlags & FE_INMATCH_OPEN)) {
        if (is(name, "menuftm_int.txt"))
            return "menutm_ingame.txt";
        if (is(name, "menufop.txt") || is(name, "menucop.txt"))
            return "menuop_ingame.txt";
        return name;
    }
    // 2. A linked game's main menu by its link.
    if (svc_isnetgame() && is(name, "menufmm.txt")) {
        static const char* const LINKED[] = {"menu0202.txt", "menu0203.txt", "menu0204.txt"};
        const int kind = FE_getLinkKind();
        // Kind 1 gives "menu0202.txt"; a kind outside 1 to 3 falls through to the later rules.
        if (kind >= 1 && kind <= 3)
            return LINKED[kind - 1];
    }
    // 3. The season review's variant.
    if (FE_getFlag() && is(name, "menuspecial.txt"))
        return "menusover.txt";
    // 4.
    if (is(name, "menusc24.txt")) {
        if (teams)
            return season ? "menussc.txt" : cup ? "menucsc.txt" : "menufsc.txt";
        return season ? "menussd.txt" : cup ? "menucscngs.txt" : "menufsd.txt";
    }
    // 5. No teams chosen yet.
    if (!teams) {
        // Tested before steps 6 and 7, which answer these same names without looking at the teams.
        if ((is(name, "menuspecial.txt") && special == 0) || is(name, "menussc.txt"))
            return cup ? "menucscngs.txt" : "menussd.txt";
        if (is(name, "menufsc.txt"))
            return cup ? "menucscngs.txt" : "menufsd.txt";
    }
    // 6. A season.
    if (season) {
        if (is(name, "menuftm_int.txt"))
            return "menustm_int.txt";
        if (is(name, "menufsc.txt"))
            return "menussc.txt";
        if (is(name, "menufop.txt"))
            return "menusop.txt";
        if (is(name, "menuspecial.txt") && special == 0)
            return "menussc.txt";
        if (is(name, "menuspecial.txt") && special == 2)
            return "menuspecial2.txt";
    } else if (cup) {
        // 7. A custom cup.
        if (is(name, "menuspecial.txt"))
            return special == 1 ? "menucspecial.txt" : special == 2 ? "menuspecial3.txt" : "menucsc.txt";
        if (is(name, "menufsc.txt") || is(name, "menussc.txt"))
            return "menucsc.txt";
        if (is(name, "menufmm.txt"))
            return "menucmm.txt";
        if (is(name, "menufop.txt"))
            return "menucop.txt";
    }
    // 8.
    if (is(name, "menusps.txt") && FE_setupMode == GAMEMODE_CUSTOMCUP)
        return "menucps.txt";
    // 9.
    if (is(name, "menufop.txt") && FE_selectorOptions())
        return "menuop.txt";
    // 10.
    return name;
}

} // namespace

// The result is either a string literal or the caller's own pointer, so it must not be freed and
// may live only as long as the name passed in.
const char* FE_remapMenuFile(const char* name)
{
    return name ? remap(name) : name;
}

void FE_resetChoice()
{
    C = Choice{};
    FE_setupMode = 0;
    FE_specialMenu = 0;
}
