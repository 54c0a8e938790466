// The seven pages: their layout tables and what each does when it opens,
// when a button is chosen and when the confirmation box answers.
#include <cstdio>
#include <cstring>
#include <new>

#include "7limra/inithal.h"
#include "cmn/shape.h"
#include "database/fclg.h"
#include "database/matchside.h"
#include "match/squad.h"
#include "match/stat.h"
#include "scene/camera/camera.h"
#include "scene/overlay/igpopup.h"
#include "scene/overlay/menu.h"
#include "system/arena.h"
#include "system/ctrl.h"
#include "system/matchset.h"
#include "system/scenesvc.h"
#include "system/session.h"
#include "system/sessionsvc.h"
#include "system/settings.h"
#include "system/shellsvc.h"

namespace {

// Colours have alpha in the top byte, so B is opaque black.
constexpr uint32_t W = MENUW_WHITE, B = 0xFF000000u;
constexpr int32_t SCREEN_W = 640, SCREEN_H = 480;
constexpr int32_t PHASE_OPENPLAY = 9, PHASE_NOREPLAY = 12;
constexpr int32_t TRAINING = 1;
constexpr int32_t ONE = 0x10000;
// These stretch a 5-bit or 6-bit channel to a byte: 255/31 is about 8.2258 and 255/63 about
// 4.0476. Green in a 565 pixel has six bits and so needs the smaller factor.
constexpr float SCALE5 = 8.225806f, SCALE6 = 4.047619f;
// The replay page's d-pad in its two forms: the VCR buttons, and the
// camera arrows up, down, left, right.
constexpr uint32_t VCRBUTTONS[4] = {MENU_ID("zmin"), MENU_ID("zmot"), MENU_ID("back"), MENU_ID("frwd")};
// Both lists run up, down, left, right, since padForm swaps them index by index and poll pairs
// this one with the direction bits.
constexpr uint32_t ARROWS[4] = {MENU_ID("rotu"), MENU_ID("rotd"), MENU_ID("rotl"), MENU_ID("rotr")};

// Picture names for one widget's three states. A null name gives that state no frames at all, and
// highlightCount tells how many successive bank entries the highlight runs through.
struct Pics {
    const char* normal;
    const char* highlight;
    int32_t highlightCount;
    const char* pressed;
};

// Copies at most four characters and stores no terminator. A shorter name such as "go" is padded
// with zeros, and a null one leaves the name empty. Readers must add the ending zero themselves,
// as frameName does.
constexpr MenuLayoutFrames frames(const char* name, int32_t count)
{
    MenuLayoutFrames f{count, {}};
    for (int i = 0; i < 4 && name && name[i]; ++i)
        f.name[i] = name[i];
    return f;
}

// The array reference takes only a literal of exactly four characters, so a mistyped id of another
// length fails to compile. The three frame sets and the three colours are both indexed by widget
// state: normal, highlight, pressed.
constexpr MenuLayoutItem item(const char (&id)[5], int32_t kind, int32_t x, int32_t y, int32_t w, int32_t h,
                              Pics p = {}, int32_t mode = 0, int32_t text = 0, bool mirror = false,
                              uint32_t c0 = W, uint32_t c1 = W, uint32_t c2 = W)
{
    return MenuLayoutItem{MENU_ID(id), kind, x, y, w, h, mode,
                          {frames(p.normal, p.normal ? 1 : 0), frames(p.highlight, p.highlight ? p.highlightCount : 0),
                           frames(p.pressed, p.pressed ? 1 : 0)},
                          mirror ? 1 : 0, text, {c0, c1, c2}};
}

// One picture in the normal state.
constexpr MenuLayoutItem pic(const char (&id)[5], int32_t x, int32_t y, int32_t w, int32_t h, const char* name,
                             bool mirror = false)
{
    return item(id, MENUW_SHAPE, x, y, w, h, Pics{name, nullptr, 0, nullptr}, 0, 0, mirror);
}
constexpr MenuLayoutItem text(const char (&id)[5], int32_t x, int32_t y, int32_t w, int32_t h, int32_t string,
                              const char* name = nullptr, uint32_t c0 = W, uint32_t c1 = W, uint32_t c2 = W)
{
    return item(id, MENUW_TEXT, x, y, w, h, Pics{name, nullptr, 0, nullptr}, 0, string, false, c0, c1, c2);
}
// A page button: a text on the blue bar that lights and goes yellow.
constexpr MenuLayoutItem bar(const char (&id)[5], int32_t y, int32_t string)
{
    // The bars span x 213 to 427 and are 32 high, so rows placed 32 apart touch without a gap. The
    // last colour turns the words black once the pressed picture is shown.
    return item(id, MENUW_TEXT, 213, y, 214, 32, Pics{"bllb", "lbhl", 1, "yllb"}, MENUW_REPEAT, string, false, W, W,
                B);
}
// Each page table is two runs of items, each closed by an END. A table needs both, even when a run
// has few items.
constexpr MenuLayoutItem END = {MENU_END, -1, 0, 0, 0, 0, 0, {}, 0, 0, {}};
// With 17 highlight frames the star plays frames 0 to 4 once and then repeats 5 to 16, because
// MenuButton loops the last twelve.
constexpr MenuLayoutItem STAR = item("star", MENUW_BUTTON, 488, 337, 121, 127, Pics{"star", "star", 17, "go"},
                                     MENUW_REPEAT);

// Expands to a comma-separated run with no comma at the end, so the table using it adds its own.
// The ids here are taken on every page that includes it; an item added to such a page needs an id
// of its own, or a lookup by id becomes ambiguous.
#define MENU_HEADER                                                                                              \
    text("tmhm", 46, 33, 204, 32, 0, "blmb"), text("tmay", 390, 33, 204, 32, 0, "blmb"),                      \
        pic("bdhm", 58, 99, 120, 106, "home"), pic("bday", 463, 99, 120, 106, "away"),                         \
        pic("0001", 54, 95, 128, 4, "bbox"), pic("0002", 54, 205, 128, 4, "bbox"),                             \
        pic("0003", 54, 95, 4, 114, "bbox"), pic("0004", 178, 95, 4, 114, "bbox"),                             \
        pic("0005", 459, 95, 128, 4, "bbox"), pic("0006", 459, 205, 128, 4, "bbox"),                           \
        pic("0007", 459, 95, 4, 114, "bbox"), pic("0008", 583, 95, 4, 114, "bbox"),                            \
        pic("0009", 306, 36, 29, 29, "vs"), pic("0010", 298, 30, 2, 40, "linv"),                               \
        pic("0011", 341, 30, 2, 40, "linv"), pic("mbwh", 61, 65, 188, 10, "mbwh"),                             \
        pic("0012", 405, 65, 188, 10, "mbwh"), pic("sbwh", 70, 215, 118, 10, "sbwh"),                          \
        pic("0013", 475, 215, 118, 10, "sbwh"), pic("0014", 40, 26, 560, 2, "linh"),                           \
        pic("0015", 40, 232, 160, 2, "linh"), pic("0016", 440, 232, 160, 2, "linh")

// The four border strips lie inside the 193 by 86 box: the bottom one starts at 279 and ends at
// 283, which is 197 + 86, and the right one ends at 416, which is 223 + 193. Moving the box means
// moving all of them.
const MenuLayoutItem CONFIRM[] = {
    pic("0001", 223, 197, 193, 86, "boxb"),
    pic("0002", 223, 197, 193, 4, "borh"),
    pic("0003", 223, 279, 193, 4, "borh"),
    pic("0004", 223, 201, 4, 78, "borv"),
    pic("0005", 412, 201, 4, 78, "borv"),
    text("ques", 227, 201, 185, 25, 228),
    END,
    item("btys", MENUW_TEXT, 238, 227, 78, 44, Pics{"butn", "buth", 1, "butn"}, MENUW_REPEAT, 229, false, W, W, B),
    item("btno", MENUW_TEXT, 325, 227, 78, 44, Pics{"butn", "buth", 1, "butn"}, MENUW_REPEAT, 230, false, W, W, B),
    END,
};

// The two camera rows are plain bars with their caption and current choice laid on them as
// separate texts. Those four texts stand in the second run among the real buttons, which is why
// open() has to grey them.
const MenuLayoutItem PAUSE[] = {
    MENU_HEADER,
    pic("0017", 205, 88, 2, 324, "linv"),
    pic("0018", 433, 88, 2, 324, "linv"),
    text("0026", 58, 413, 100, 34, 1028, "ttle", B, W, W),
    pic("0030", 225, 233, 202, 2, "linh"),
    END,
    bar("cont", 92, 265),
    bar("rply", 124, 267),
    item("cmhb", MENUW_SHAPE, 213, 169, 214, 32, Pics{"blob", "bohl", 1, "blob"}, MENUW_REPEAT),
    item("cmzb", MENUW_SHAPE, 213, 201, 214, 32, Pics{"blob", "bohl", 1, "blob"}, MENUW_REPEAT),
    text("cm00", 220, 175, 142, 20, 1125),
    text("cm01", 220, 207, 142, 20, 1124),
    text("cm02", 362, 175, 58, 20, 1050),
    text("cm03", 362, 207, 58, 20, 1029),
    bar("side", 246, 277),
    bar("team", 278, 19),
    bar("stat", 310, 32),
    bar("optn", 342, 11),
    bar("rest", 374, 269),
    bar("quit", 406, 270),
    STAR,
    END,
};

// The away number ends at 385 + 36 = 421, the right edge of the 198-wide caption plate that starts
// at 223, so both numbers sit flush with its ends. Number texts have string id 0 and read "ZERO
// TEXT ID" until StatsPage::open fills them.
#define MENU_STATROW(caption, home, away, y, string)                                                             \
    text(caption, 223, y, 198, 32, string, "bxst"), text(home, 223, y + 2, 36, 30, 0),                          \
        text(away, 385, y + 2, 36, 30, 0)

// Shared by the two statistics tables, so that one open() can fill either by the same ids. The
// rows start at y 218 and go down in steps of 32.
#define MENU_STATBODY                                                                                            \
    MENU_HEADER, text("0025", 277, 80, 91, 32, 33, "esbb"), pic("ptch", 227, 140, 188, 58, "ptch"),             \
        text("gdef", 231, 136, 52, 52, 0, "glow"), text("gmid", 295, 136, 52, 52, 0, "glow"),                  \
        text("gatt", 358, 136, 52, 52, 0, "glow"), pic("rtst", 93, 235, 95, 88, "rtst"),                       \
        pic("0019", 454, 235, 95, 88, "rtst"), pic("dial", 151, 198, 79, 68, "dial"),                          \
        pic("0020", 412, 198, 79, 68, "dial", true), text("lstr", 92, 239, 95, 86, 0, nullptr, B, W, W),       \
        text("rstr", 453, 239, 95, 86, 0, nullptr, B, W, W), pic("0032", 223, 212, 198, 2, "linh"),            \
        MENU_STATROW("shot", "hsht", "asht", 218, 34), MENU_STATROW("targ", "htrg", "atrg", 250, 35),          \
        MENU_STATROW("poss", "hpss", "apss", 282, 1014), MENU_STATROW("foul", "hfol", "afol", 314, 37),        \
        MENU_STATROW("card", "hcrd", "acrd", 346, 38), MENU_STATROW("goal", "hgol", "agol", 378, 39)

const MenuLayoutItem STATS[] = {
    MENU_STATBODY,
    text("0034", 58, 413, 150, 34, 1032, "lgtl", B, W, W),
    END,
    STAR,
    END,
};

// The arrow stands in the button run only to be animated beside the title; open() greys it so that
// it can't be picked. The title plays its eleven frames once and then rests on the last.
const MenuLayoutItem FINAL[] = {
    MENU_STATBODY,
    END,
    item("titl", MENUW_TEXT, 58, 413, 150, 34, Pics{"sctl", "sctl", 11, "ssel"}, MENUW_ONCE, 1033),
    item("arrr", MENUW_SHAPE, 207, 414, 44, 34, Pics{"aro1", "aro1", 6, "aro6"}, MENUW_REPEAT, 0, true),
    END,
};

const MenuLayoutItem RESTART[] = {
    MENU_HEADER,
    text("0027", 58, 413, 100, 34, 1033, "ttle", B, W, W),
    END,
    bar("rest", 374, 269),
    bar("quit", 406, 270),
    STAR,
    END,
};

// The highlight set repeats the normal picture instead of being left out, because setFrameShape
// refuses a slot without frames and setPictures writes to all three.
constexpr MenuLayoutItem vcr(const char (&id)[5], int32_t x, int32_t y, int32_t w, int32_t h, const char* normal,
                             const char* pressed)
{
    return item(id, MENUW_SHAPE, x, y, w, h, Pics{normal, normal, 1, pressed}, MENUW_REPEAT);
}

// The slider fill is 216 wide and starts at 10, two pixels inside its frame, and the marker at 224
// begins at the full end, 226 less its own width of 2. The VCR buttons and the arrows share the
// same pad area, and padForm shows one set at a time. The arrows have a normal frame only, so a
// held one is not drawn and the pad beneath shows.
const MenuLayoutItem REPLAY[] = {
    pic("sldb", 8, 8, 220, 10, "bufb"),
    pic("sldo", 10, 10, 216, 6, "bufo"),
    pic("sldl", 224, 6, 2, 12, "bubl"),
    pic("lin1", 566, 421, 2, 12, "line"),
    pic("lin2", 610, 412, 2, 12, "line"),
    item("repb", MENUW_EMBLEM, 582, 8, 51, 56, Pics{"repo", nullptr, 0, nullptr}),
    pic("repf", 591, 19, 33, 33, "repc"),
    pic("dpad", 27, 390, 61, 61, "dpad"),
    END,
    vcr("buta", 549, 433, 38, 37, "anrm", "asel"),
    vcr("butb", 593, 425, 38, 37, "bnrm", "bsel"),
    vcr("afnc", 555, 399, 23, 24, "play", "plsl"),
    vcr("crot", 599, 391, 23, 24, "crot", "crsl"),
    vcr("zmin", 45, 368, 24, 24, "zmin", "zisl"),
    vcr("zmot", 45, 450, 24, 24, "zmot", "zosl"),
    vcr("back", 6, 409, 23, 24, "fdec", "fdsl"),
    vcr("frwd", 86, 409, 23, 24, "finc", "fisl"),
    item("rotu", MENUW_SHAPE, 46, 378, 26, 16, Pics{"arup", nullptr, 0, nullptr}, MENUW_REPEAT),
    item("rotd", MENUW_SHAPE, 46, 447, 26, 16, Pics{"ardn", nullptr, 0, nullptr}, MENUW_REPEAT),
    item("rotl", MENUW_SHAPE, 16, 409, 16, 26, Pics{"arlf", nullptr, 0, nullptr}, MENUW_REPEAT),
    item("rotr", MENUW_SHAPE, 85, 409, 16, 26, Pics{"arrt", nullptr, 0, nullptr}, MENUW_REPEAT),
    END,
};

// The service pointer may be unset, in which case the menus work on in silence.
void sound(int id)
{
    if (shellservices.AUD_playuisound)
        shellservices.AUD_playuisound(id);
}

// An id that is not on the page is ignored, so callers can name buttons without checking the
// layout.
void stateOf(MenuPanel* p, uint32_t id, int32_t state)
{
    if (MenuWidget* w = p->findWidget(id))
        w->setState(state);
}

// On widgets that animate, setting the state also restarts the animation at frame 0, even when the
// state is unchanged.
void allButtons(MenuPanel* p, int32_t state)
{
    for (int32_t i = 0; i < p->buttonCount; ++i)
        p->buttons[i]->setState(state);
}

// The format must take one long long. The longest 64-bit value has 20 characters with its sign, so
// a percent sign and the terminator still fit in 24 bytes.
void number(MenuPanel* p, uint32_t id, const char* format, int64_t value)
{
    char s[24];
    snprintf(s, sizeof s, format, (long long)value);
    p->setText(id, s);
}

bool training()
{
    return matchsettings.matchtype == TRAINING;
}

// The choices of the pause and restart pages act on the chosen button.
bool chosen(const MenuReading& r)
{
    return r.action == MENUA_CHOOSE || r.action == MENUA_CLICK;
}

// Turns a missing string into an empty one, so the result can be used without a null test.
const char* string(int id)
{
    const char* s = FCLG_getString(id);
    return s ? s : "";
}

} // namespace

MenuCalls MENU_defaultCalls()
{
    // The order must match the members of MenuCalls: choosing a camera record, moving the replay
    // camera, stepping the replay.
    return MenuCalls{CAM_selectRecord, CAM_replayControl, SESSION_stepreplay};
}

// The pages reach the camera and the replay through this table rather than directly, so the
// targets can be exchanged as a set and restored from MENU_defaultCalls.
MenuCalls menucalls = MENU_defaultCalls();

// Two page numbers share the STATS table. A number without a table gives null.
const MenuLayoutItem* MENU_layout(int32_t page)
{
    switch (page) {
    case MENU_CONFIRM:
        return CONFIRM;
    case MENU_PAUSE:
        return PAUSE;
    case MENU_STATS:
    case MENU_STATSPAGE:
        return STATS;
    case MENU_FINAL:
        return FINAL;
    case MENU_RESTART:
        return RESTART;
    case MENU_REPLAY:
        return REPLAY;
    default:
        return nullptr;
    }
}

// The caller owns the new page, which lives in the arena, and gets null for an unknown number. One
// class serves three page numbers, so StatsPage is also told which it is; the others need only
// their layout.
MenuPanel* MENU_makePage(int32_t page)
{
    const MenuLayoutItem* l = MENU_layout(page);
    switch (page) {
    case MENU_CONFIRM:
        return new (ARENA_NEW) ConfirmPage(l);
    case MENU_PAUSE:
        return new (ARENA_NEW) PausePage(l);
    case MENU_STATS:
    case MENU_STATSPAGE:
    case MENU_FINAL:
        return new (ARENA_NEW) StatsPage(l, page);
    case MENU_RESTART:
        return new (ARENA_NEW) RestartPage(l);
    case MENU_REPLAY:
        return new (ARENA_NEW) ReplayPage(l);
    default:
        return nullptr;
    }
}

// ---- Confirmation box ----

int32_t ConfirmPage::poll()
{
    const MenuReading r = readInput();
    // The answer comes from the selected button, and whatever is not "btys" counts as no. Back is
    // not handled, so the box stays until one of the two is chosen.
    if (chosen(r)) {
        sound(MENU_SOUNDCHOOSE);
        return selectedId() == MENU_ID("btys") ? MENUR_YES : MENUR_NO;
    }
    // With two buttons left and right do the same thing: from "btys" to "btno", and from anything
    // else to "btys".
    if (r.action == MENUA_LEFT || r.action == MENUA_RIGHT) {
        sound(MENU_SOUNDMOVE);
        const bool yes = selectedId() == MENU_ID("btys");
        // The button being left must drop its highlight before the other is selected, or both
        // would look selected.
        stateOf(this, yes ? MENU_ID("btys") : selectedId(), MENUW_NORMAL);
        selectButton(yes ? MENU_ID("btno") : MENU_ID("btys"));
    }
    return MENUR_NONE;
}

// ---- Pause page ----

PausePage::~PausePage()
{
    // capture points into this block and is not an allocation of its own, so it is cleared and not
    // freed.
    ARENA_free(captureBlock);
    capture = nullptr;
}

// Adds to the ordinary build one block holding a picture header followed directly by 640 x 480
// pixels of four bytes, 1,228,800 bytes in all. The front-end screens opened from this page get
// that block as a finished picture, so header and pixels must stay adjacent.
bool PausePage::build(GameFont* font, TextureBank** banks, int32_t bankCount)
{
    if (!MenuPanel::build(font, banks, bankCount))
        return false;
    // A page that is built again gives back its earlier block first.
    ARENA_free(captureBlock);
    const uint32_t words = SCREEN_W * SCREEN_H;
    captureBlock = static_cast<uint8_t*>(ARENA_alloc(sizeof(SHAPEHDR) + words * 4, "menucap", __FILE__));
    if (!captureBlock)
        return false;
    SHAPEHDR h{};
    h.type = shapetypeofdepth(32);
    h.width = SCREEN_W;
    h.height = SCREEN_H;
    memcpy(captureBlock, &h, sizeof h);
    capture = reinterpret_cast<uint32_t*>(captureBlock + sizeof h);
    // Black until a capture succeeds.
    memset(capture, 0, words * 4);
    const float* f = gamesettings.pmscale;
    // Per-channel factors worked out once here, so that the pixel loop does a single
    // multiplication per channel. With a pmscale of 1.0, a 5-bit value of 16 becomes 131.6 and is
    // cut to 131; a 6-bit green of 32 becomes 129.5 and is cut to 129.
    scale555[0] = f[0] * SCALE5, scale555[1] = f[1] * SCALE5, scale555[2] = f[2] * SCALE5;
    scale565[0] = f[0] * SCALE5, scale565[1] = f[1] * SCALE6, scale565[2] = f[2] * SCALE5;
    return true;
}

// The choices 0 to 2 are offsets into runs of successive string ids, 1050 to 1052 and 1029 to
// 1031, so an option outside that range would show an unrelated string.
void PausePage::cameraTexts()
{
    setText(MENU_ID("cm02"), string(1050 + cameraOption1));
    setText(MENU_ID("cm03"), string(1029 + cameraOption2));
}

bool PausePage::open()
{
    // Left set from the last visit, this would make poll() close the page as soon as nothing is
    // chosen.
    continuePending = false;
    teamNames();
    const int32_t phase = svc_matchphase();
    const bool openPlay = phase == PHASE_OPENPLAY;
    // The replay is barred in one phase only, while the camera rows are the reverse: usable in
    // open play and greyed in every other phase.
    setGreyed(MENU_ID("rply"), phase == PHASE_NOREPLAY);
    setGreyed(MENU_ID("cmhb"), !openPlay);
    setGreyed(MENU_ID("cmzb"), !openPlay);
    if (gamesettings.software)
        setGreyed(MENU_ID("0030"), !openPlay);
    const int32_t aligns[4] = {1, 1, 0, 0};
    // Captions first, then current choices, in step with the aligns above: the captions get
    // alignment 1 and the choices 0.
    const uint32_t texts[4] = {MENU_ID("cm00"), MENU_ID("cm01"), MENU_ID("cm02"), MENU_ID("cm03")};
    for (int i = 0; i < 4; ++i) {
        MenuWidget* w = findWidget(texts[i]);
        if (!w)
            continue;
        w->greyed = true;   // never choosable
        w->setAlignment(aligns[i]);
        // The software renderer hides these texts outside open play, while otherwise they stay
        // visible and turn grey.
        if (gamesettings.software)
            w->shown = openPlay;
        else
            w->setColourOverride(openPlay ? MENUW_WHITE : 0xFF808080u);
    }
    // A camera row or column outside 0 to 2 falls back to 0, which keeps the string ids and the
    // cycling in poll() within range. cameraTexts must follow, as it reads both options.
    cameraOption1 = camstate.row < 0 || camstate.row > 2 ? 0 : camstate.row;
    cameraOption2 = camstate.column < 0 || camstate.column > 2 ? 0 : camstate.column;
    cameraTexts();
    MENU_pauseButtons(this);
    return MenuPanel::open();
}

// Converts the 16-bit window to the 32-bit pixels in captureBlock. Returns true only if a whole
// picture was copied; on any other outcome the pixels are cleared, so a picture from an earlier
// capture is never passed on. Without a block it does nothing.
bool PausePage::captureScreen()
{
    const size_t words = (size_t)SCREEN_W * SCREEN_H;
    if (!capture)
        return false;
    bool ok = false;
    if (GLIMRA_TABLE.window && GLIMRA_TABLE.lockwindow && GLIMRA_TABLE.unlockwindow) {
        GLIMRA_TABLE.window(2);
        GLIMRA_LOCK* lock = GLIMRA_TABLE.lockwindow();
        if (lock) {
            // Format 4 is read as 5-6-5 bits and the other three as 5-5-5; any further format is
            // refused.
            const bool is565 = lock->format == 4;
            const bool is555 = lock->format == 3 || lock->format == 10 || lock->format == 11;
            // The loops read 640 x 480 pixels without further checks, so the size is tested first.
            // The pitch is in bytes and must cover 640 * 2 = 1280 of them.
            const bool fits = lock->pixels && lock->width >= (uintptr_t)SCREEN_W &&
                              lock->height >= (uintptr_t)SCREEN_H && lock->pitch >= (uintptr_t)SCREEN_W * 2;
            if (fits && (is565 || is555)) {
                const float* s = is565 ? scale565 : scale555;
                for (int32_t y = 0; y < SCREEN_H; ++y) {
                    // Rows are found by the pitch, which may be wider than the picture, while the
                    // copy is packed tightly.
                    const uint8_t* row = static_cast<const uint8_t*>(lock->pixels) + (size_t)y * lock->pitch;
                    for (int32_t x = 0; x < SCREEN_W; ++x) {
                        uint16_t p;
                        memcpy(&p, row + (size_t)x * 2, 2);
                        // For 5-5-5 pixels the mask drops the top bit, which is no part of the
                        // red. 0x7C00 gives 31 for red and 0 for the others.
                        const uint32_t r = is565 ? p >> 11 : (p >> 10) & 31;
                        const uint32_t g = is565 ? (p >> 5) & 63 : (p >> 5) & 31;
                        const uint32_t b = p & 31;
                        const uint32_t rr = (uint32_t)(int32_t)((float)r * s[0]) & 0xFF;
                        const uint32_t gg = (uint32_t)(int32_t)((float)g * s[1]) & 0xFF;
                        const uint32_t bb = (uint32_t)(int32_t)((float)b * s[2]) & 0xFF;
                        capture[(size_t)y * SCREEN_W + x] = rr << 16 | gg << 8 | bb;
                    }
                }
                ok = true;
            }
            // Every lock obtained is released here, also when size or format ruled out the copy.
            GLIMRA_TABLE.unlockwindow(lock);
        }
    }
    if (!ok)
        memset(capture, 0, words * 4);
    return ok;
}

// Reads the input once and turns it into a result for the owner of the page. Restart and quit only
// return MENUR_CHILD here; the confirmation's answer comes back through choose(). Camera rows and
// front-end screens are dealt with on the spot, and the page stays open.
int32_t PausePage::poll()
{
    const MenuReading r = readInput();
    if (r.action == MENUA_BACK) {
        sound(MENU_SOUNDCHOOSE);
        return MENUR_CLOSE;
    }
    if (chosen(r)) {
        sound(MENU_SOUNDCHOOSE);
        // Choosing an entry puts its button back into highlight, so the page still shows where the
        // player is.
        if (selected >= 0 && selected < buttonCount)
            buttons[selected]->setState(MENUW_HIGHLIGHT);
        const uint32_t id = r.id;
        if (id == MENU_ID("rest") || id == MENU_ID("quit"))
            return MENUR_CHILD;
        if (id == MENU_ID("cont") || id == MENU_ID("star")) {
            // Continue does not close at once: this poll returns MENUR_NONE, and the next one
            // without a fresh choice returns MENUR_CLOSE.
            continuePending = true;
        } else if (id == MENU_ID("cmhb") || id == MENU_ID("cmzb")) {
            int32_t& option = id == MENU_ID("cmhb") ? cameraOption1 : cameraOption2;
            // Steps through 0, 1, 2 and back to 0.
            option = (option + 1) % 3;
            cameraTexts();
            // The texts change for everyone, but the camera itself is switched only where the
            // player who paused is local.
            if (menuinput.islocal(menuinput.pauseslot()))
                menucalls.selectRecord(cameraOption1, cameraOption2);
        } else if (id == MENU_ID("rply")) {
            return MENUR_REPLAY;
        } else if (id == MENU_ID("stat")) {
            return MENUR_STATS;
        } else if (id == MENU_ID("optn") || id == MENU_ID("side") || id == MENU_ID("team")) {
            // Has to come before the capture, which copies whatever the window holds at that
            // moment.
            if (matchdata.world && sessionservices.WORLD_draw)
                sessionservices.WORLD_draw(matchdata.world);
            // The result can be ignored, since a failed capture leaves a black picture that is
            // still valid to hand over.
            captureScreen();
            const char* screen = id == MENU_ID("optn") ? "SC30" : id == MENU_ID("side") ? "SC69" : "SC16";
            // Gets the whole block, header included. The page goes on owning it and frees it in
            // its destructor.
            if (sceneservices.FE_openInMatch)
                sceneservices.FE_openInMatch(screen, captureBlock);
            // The key that leaves the screen (Escape, A) is still down when
            // the page reads again: it is not the page's.
            ignoreHeld();
        }
        return MENUR_NONE;
    }
    if (continuePending)
        return MENUR_CLOSE;
    if (r.action == MENUA_UP || r.action == MENUA_DOWN)
        sound(MENU_SOUNDMOVE);
    return MENUR_NONE;
}

// The id is the button that raised the question. Any answer but yes leaves the page as it was.
int32_t PausePage::choose(int32_t answer, uint32_t id)
{
    if (answer != MENUR_YES)
        return MENUR_NONE;
    if (id == MENU_ID("quit"))
        return MENUR_QUIT;
    if (id == MENU_ID("rest"))
        return MENUR_RESTART;
    return MENUR_NONE;
}

// Sets or lifts the grey on three buttons, so it can be called again whenever the numbers change.
// Team changes stay open while either side has a substitution left; training bars all three. A
// null panel is ignored.
void MENU_pauseButtons(MenuPanel* p)
{
    if (!p)
        return;
    const bool noSubs = squads[0].subsLeft == 0 && squads[1].subsLeft == 0;
    p->setGreyed(MENU_ID("team"), training() || noSubs);
    p->setGreyed(MENU_ID("side"), training());
    p->setGreyed(MENU_ID("stat"), training());
}

// ---- Statistics pages ----

bool StatsPage::open()
{
    teamNames();
    const uint32_t ratings[2] = {MENU_ID("lstr"), MENU_ID("rstr")};
    // A side without a loaded view is shown with a rating of 0.
    for (int t = 0; t < 2; ++t)
        number(this, ratings[t], "%lld", matchteamsetup[t].view ? matchteamsetup[t].view->rating : 0);
    const TeamMatchStats& a = matchlog.teams[0].stats;
    const TeamMatchStats& b = matchlog.teams[1].stats;
    // The teams face opposite ways, so one side's own end is the other's far half. Adding them
    // crosswise gives three strips of the pitch seen from team 0: its own end, the middle and the
    // far end. The sums are widened to 64 bits before being multiplied by 100.
    const int64_t d = (int64_t)a.territoryOwnEndHalf + b.territoryOtherHalf;
    const int64_t m = (int64_t)a.territoryMiddle + b.territoryMiddle;
    const int64_t t = (int64_t)a.territoryOtherHalf + b.territoryOwnEndHalf;
    const int64_t total = d + m + t;
    // Before any play the total is 0; the test avoids dividing by it, and the middle then shows
    // 100%.
    const int64_t def = total ? d * 100 / total : 0, att = total ? t * 100 / total : 0;
    number(this, MENU_ID("gdef"), "%lld%%", def);
    number(this, MENU_ID("gatt"), "%lld%%", att);
    // The middle takes what the rounding leaves, so the three add up to 100: strips of 1, 1 and 1
    // give 33%, 33% and 34%.
    number(this, MENU_ID("gmid"), "%lld%%", 100 - def - att);
    int32_t possession[2] = {0, 0};
    IGPOPUP_getPossession(&possession[0], &possession[1]);
    // One row per figure, home id then away id. The order must match the indices used in the loop
    // below: shots, on target, fouls, bookings, score.
    const uint32_t rows[5][2] = {{MENU_ID("hsht"), MENU_ID("asht")},
                                 {MENU_ID("htrg"), MENU_ID("atrg")},
                                 {MENU_ID("hfol"), MENU_ID("afol")},
                                 {MENU_ID("hcrd"), MENU_ID("acrd")},
                                 {MENU_ID("hgol"), MENU_ID("agol")}};
    for (int side = 0; side < 2; ++side) {
        const TeamMatchStats& s = matchlog.teams[side].stats;
        number(this, rows[0][side], "%lld", s.shots);
        number(this, rows[1][side], "%lld", stat_ontarget(s));
        number(this, rows[2][side], "%lld", s.fouls);
        number(this, rows[3][side], "%lld", s.bookings);
        number(this, rows[4][side], "%lld", matchlog.score[side]);
    }
    number(this, MENU_ID("hpss"), "%lld%%", possession[0]);
    number(this, MENU_ID("apss"), "%lld%%", possession[1]);
    // Only the final page has this arrow, and greying it leaves the title as the sole choice.
    if (index == MENU_FINAL)
        setGreyed(MENU_ID("arrr"), true);
    return MenuPanel::open();
}

// Back and any choice do the same here, so it doesn't matter which button was selected.
int32_t StatsPage::poll()
{
    const MenuReading r = readInput();
    if (r.action == MENUA_BACK || chosen(r)) {
        sound(MENU_SOUNDCHOOSE);
        return MENUR_CLOSE;
    }
    return MENUR_NONE;
}

// ---- Restart and quit page ----

bool RestartPage::open()
{
    teamNames();
    return MenuPanel::open();
}

int32_t RestartPage::poll()
{
    const MenuReading r = readInput();
    if (r.action == MENUA_BACK) {
        sound(MENU_SOUNDCHOOSE);
        return MENUR_CLOSE;
    }
    if (chosen(r)) {
        sound(MENU_SOUNDCHOOSE);
        // Only quitting asks for confirmation. Restart, which the star also stands for, takes
        // effect at once, unlike on the pause page.
        if (r.id == MENU_ID("quit"))
            return MENUR_CHILD;
        if (r.id == MENU_ID("rest") || r.id == MENU_ID("star"))
            return MENUR_RESTART;
        return MENUR_NONE;
    }
    if (r.action == MENUA_UP || r.action == MENUA_DOWN)
        sound(MENU_SOUNDMOVE);
    return MENUR_NONE;
}

// Quit is the one button here that raises a question, so a yes for any other id has no effect.
int32_t RestartPage::choose(int32_t answer, uint32_t id)
{
    return answer == MENUR_YES && id == MENU_ID("quit") ? MENUR_QUIT : MENUR_NONE;
}

// ---- Replay controls ----

void MENU_replaySlider(MenuPanel* p, int32_t position, int32_t length)
{
    if (!p)
        return;
    MenuWidget* fill = p->findWidget(MENU_ID("sldo"));
    MenuWidget* marker = p->findWidget(MENU_ID("sldl"));
    if (!fill || !marker)
        return;
    const int32_t whole = length >> 16;
    const float percent = whole ? (float)((int64_t)(position >> 16) * 100 / whole) : 0.0f;
    fill->setFillPercent(percent);
    // The marker takes its place from the right edge of the fill, so the fill must be set first.
    marker->setPosition((int32_t)fill->quad[1].x, marker->y);
    marker->setFillPercent(100.0f);
}

bool ReplayPage::open()
{
    MENU_replaySlider(this, sessionstate.replayposition, sessionstate.replayspan);
    // Forget what was held in an earlier replay, or the first press of this one could pass for an
    // old one.
    lastPad = 0;
    for (bool& d : dirPressed)
        d = false;
    return MenuPanel::open();
}

// The normal picture also goes into the highlight slot, so a button looks the same in both states.
// Only frame 0 is replaced, which is enough as these buttons have one frame per state.
void ReplayPage::setPictures(uint32_t id, const char* normal, const char* pressed)
{
    if (MenuWidget* w = findWidget(id)) {
        w->setFrameShape(normal, 0, 0);
        w->setFrameShape(normal, 1, 0);
        w->setFrameShape(pressed, 2, 0);
    }
}

// The d-pad in its VCR form (zoom and step buttons) or its camera form
// (four arrows); the other form's buttons hidden and never chosen.
void ReplayPage::padForm(bool camera)
{
    if (MenuWidget* d = findWidget(MENU_ID("dpad"))) {
        // The size must be set before the position: setSize only stores the numbers, and
        // setPosition rebuilds the corners from them. The large pad keeps roughly the same centre,
        // 8 + 51 = 59 against 27 + 30.5 = 57.5.
        d->setSize(camera ? 102 : 61, camera ? 102 : 61);
        d->setPosition(camera ? 8 : 27, camera ? 370 : 390);
        d->setFrameShape(camera ? "dpr" : "dpad", 0, 0);
    }
    // Works on both forms in every call, so calling it again with the same form changes nothing.
    for (int i = 0; i < 4; ++i) {
        MenuWidget* shown = findWidget(camera ? ARROWS[i] : VCRBUTTONS[i]);
        MenuWidget* hidden = findWidget(camera ? VCRBUTTONS[i] : ARROWS[i]);
        if (shown) {
            shown->shown = true;
            shown->greyed = false;
        }
        if (hidden) {
            hidden->shown = false;
            hidden->greyed = true;
        }
    }
}

int32_t ReplayPage::poll()
{
    const float amount = MENUW_stepAmount();
    const int slot = menuinput.pauseslot();
    if (menuinput.pausekey(slot) == CTRL_ESCAPE) {
        // Waits for Escape to be let go, serving the input meanwhile, so the same press is not
        // read again by whatever comes next.
        while (menuinput.pausekey(slot) == CTRL_ESCAPE) {
            menuinput.idle();
            menuinput.receive();
        }
        sound(MENU_SOUNDCHOOSE);
        return MENUR_CLOSE;
    }
    const uint32_t pad = currentinput.pad;
    const bool b1 = pad & MENU_BUTTON1, b2 = pad & MENU_BUTTON2;
    // A reference, not a copy: stepReplay moves the position, and the slider must be drawn from
    // the new value.
    SessionState& ss = sessionstate;
    // Acts only on the poll where button 1 goes down, and not while button 2 is held; otherwise
    // the mode would flip on every poll.
    if (b1 && !(lastPad & MENU_BUTTON1) && !b2) {
        sound(MENU_SOUNDCHOOSE);
        // Switches between modes 3 and 2; any other mode goes to 3. The pictures follow: play with
        // single steps in mode 3, pause with rewind and fast forward in mode 2.
        ss.replaymode = ss.replaymode == 3 ? 2 : 3;
        if (ss.replaymode == 3) {
            setPictures(MENU_ID("afnc"), "play", "plsl");
            setPictures(MENU_ID("back"), "fdec", "fdsl");
            setPictures(MENU_ID("frwd"), "finc", "fisl");
        } else {
            setPictures(MENU_ID("afnc"), "paus", "pusl");
            setPictures(MENU_ID("back"), "rewd", "rwsl");
            setPictures(MENU_ID("frwd"), "ffwd", "ffsl");
        }
        allButtons(this, MENUW_NORMAL);
        stateOf(this, MENU_ID("afnc"), MENUW_PRESSED);
        stateOf(this, MENU_ID("buta"), MENUW_PRESSED);
    }
    // Directions in the order up, down, left, right.
    const uint32_t bits[4] = {1, 2, 4, 8};
    // Button 2 alone gives the camera form. Both buttons together, or neither, give the VCR form.
    if (b2 && !b1) {
        padForm(true);
        allButtons(this, MENUW_NORMAL);
        stateOf(this, MENU_ID("crot"), MENUW_PRESSED);
        stateOf(this, MENU_ID("butb"), MENUW_PRESSED);
        // Camera commands in the order up, down, left, right. Commands 0 and 1 are the zoom, sent
        // by up and down in the other form.
        const int32_t commands[4] = {4, 5, 2, 3};
        for (int d = 0; d < 4; ++d)
            if (pad & bits[d]) {
                stateOf(this, ARROWS[d], MENUW_PRESSED);
                menucalls.replayControl(commands[d], amount);
            }
    } else {
        padForm(false);
        // Every poll starts from all buttons normal, so one that was let go loses its pressed
        // picture without being tracked.
        allButtons(this, MENUW_NORMAL);
        stateOf(this, MENU_ID("afnc"), MENUW_PRESSED);
        stateOf(this, MENU_ID("buta"), MENUW_PRESSED);
        // In 16.16 units: mode 2 moves two whole units per poll and the other modes half a unit,
        // 0x8000. Holding the direction repeats the step.
        const int32_t step = ss.replaymode == 2 ? 2 * ONE : ONE / 2;
        if (pad & PAD_LEFT) {
            menucalls.stepReplay(-step);
            stateOf(this, MENU_ID("back"), MENUW_PRESSED);
            MENU_replaySlider(this, ss.replayposition, ss.replayspan);
        }
        if (pad & PAD_RIGHT) {
            menucalls.stepReplay(step);
            stateOf(this, MENU_ID("frwd"), MENUW_PRESSED);
            MENU_replaySlider(this, ss.replayposition, ss.replayspan);
        }
        if (pad & PAD_UP) {
            menucalls.replayControl(0, amount);
            stateOf(this, MENU_ID("zmin"), MENUW_PRESSED);
        }
        if (pad & PAD_DOWN) {
            menucalls.replayControl(1, amount);
            stateOf(this, MENU_ID("zmot"), MENUW_PRESSED);
        }
    }
    // Sounds once when a direction goes down and stays quiet while it is held. This runs after
    // both forms, so changing form with a direction held makes no second sound.
    for (int d = 0; d < 4; ++d) {
        const bool held = pad & bits[d];
        if (held && !dirPressed[d])
            sound(MENU_SOUNDMOVE);
        dirPressed[d] = held;
    }
    lastPad = pad & (PAD_DIRS | PAD_BUTTONS);
    return MENUR_NONE;
}
