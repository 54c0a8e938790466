// The presentation and audio options.
#include "Frontend/screens/fesc33.h"

#include "Frontend/febase.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/feoptions.h"
#include "Frontend/fescreen.h"
#include "Frontend/fesession.h"
#include "Frontend/fesettings.h"

namespace {

// Edits the presentation and sound settings through tables that tie each button to its working
// setting and its display objects. Left and right step a volume, while a press cycles a camera or
// flips a switch. Volume changes also go into a game-option record and are applied at once. A
// press first keeps the cameras and volumes in L->kept, and the B button puts back the one whose
// button it names.
constexpr int STR_ON = 55, STR_OFF = 56;
constexpr int SOUND_TOGGLE = 10, SOUND_PREVIEW = 12;
// Volumes run from 0 to 100 in tens, so a bar has 11 positions, 0 to 10; a volume of 70 stands at
// position 7.
constexpr int VOLUMESTEP = 10, VOLUMEMAX = 100, VOLUMEPOSITIONS = 11, CAMERAS = 3;

// The camera choices: button, text object, field, first text.
struct Camera {
    uint32_t button, text;
    ModeField field;
    int firstText;
};
const Camera CAMERA[2] = {{FEOBJ_id("BT15"), FEOBJ_id("on30"), MSF_CAMERA1, 74},
                          {FEOBJ_id("BT16"), FEOBJ_id("on31"), MSF_CAMERA2, 71}};

struct Switch {
    uint32_t button, status;
    ModeField field;
};
const Switch SWITCHES[4] = {{FEOBJ_id("BT01"), FEOBJ_id("on01"), MSF_GOALEFFECT},
                            {FEOBJ_id("BT03"), FEOBJ_id("on03"), MSF_SCOREDISPLAY},
                            {FEOBJ_id("BT04"), FEOBJ_id("on04"), MSF_REPLAYS},
                            {FEOBJ_id("BT05"), FEOBJ_id("on05"), MSF_CLOCKDISPLAY}};

struct Volume {
    uint32_t button, first, second, knob, left, right;
    ModeField field;
};
const Volume VOLUMES[3] = {
    {FEOBJ_id("BT07"), FEOBJ_id("vol1"), FEOBJ_id("vol2"), FEOBJ_id("ML00"), FEOBJ_id("AR02"), FEOBJ_id("AR03"), MSF_MUSIC},
    {FEOBJ_id("BT08"), FEOBJ_id("vol3"), FEOBJ_id("vol4"), FEOBJ_id("ML01"), FEOBJ_id("AR04"), FEOBJ_id("AR05"), MSF_EFFECTS},
    {FEOBJ_id("BT09"), FEOBJ_id("vol5"), FEOBJ_id("vol6"), FEOBJ_id("ML02"), FEOBJ_id("AR06"), FEOBJ_id("AR07"), MSF_COMMENTARY},
};

// Kept for cancelling: the two cameras, then the three volumes.
constexpr int KEPT = 5;
// KEPTFIELDS, KEPTBUTTONS and L->kept share one index, so an entry must be added or moved in all
// of them together.
const ModeField KEPTFIELDS[KEPT] = {MSF_CAMERA1, MSF_CAMERA2, MSF_MUSIC, MSF_EFFECTS, MSF_COMMENTARY};
const uint32_t KEPTBUTTONS[KEPT] = {FEOBJ_id("BT15"), FEOBJ_id("BT16"), FEOBJ_id("BT07"), FEOBJ_id("BT08"),
                                    FEOBJ_id("BT09")};

struct PresentationLocals {
    int32_t kept[KEPT];         // -1 none
    uint32_t first;             // "BT16"
};
PresentationLocals* L;

// The mark is -1 because 0 is a valid camera and a valid volume; back() restores only values of 0
// or more.
void forget()
{
    for (int32_t& k : L->kept)
        k = -1;
}

// The three volumes into the kept third game-option record, heard at once.
void applyvolumes()
{
    GameOptionRecord* g = FE_keptGameOptions(2);
    g->musicVolume = (uint8_t)FE_working(MSF_MUSIC);
    g->commentaryVolume = (uint8_t)FE_working(MSF_COMMENTARY);
    // The interface has no bar of its own here and follows the effects volume.
    g->effectsVolume = g->interfaceVolume = (uint8_t)FE_working(MSF_EFFECTS);
    FE_applyVolumes(g);
}

void showcamera(const Camera& c)
{
    // The texts of a camera lie in a row from firstText: values 0, 1 and 2 of the first camera
    // give texts 74, 75 and 76.
    FEOBJ_textId(c.text, (uint16_t)(c.firstText + FE_working(c.field)));
}

void showall()
{
    for (const Camera& c : CAMERA)
        showcamera(c);
    for (const Switch& s : SWITCHES)
        FE_showSwitch(s.status, FE_working(s.field), STR_ON, STR_OFF);
    for (const Volume& v : VOLUMES)
        FE_setBar(FE_working(v.field) / VOLUMESTEP, v.first, v.second, v.knob, VOLUMEPOSITIONS);
    applyvolumes();
}

// The commentary heard at its new level: the interface plays sound 12 at
// the commentary's volume, then goes back to its own.
void previewcommentary()
{
    GameOptionRecord* g = FE_keptGameOptions(2);
    const uint8_t own = g->interfaceVolume;
    g->interfaceVolume = g->commentaryVolume;
    FE_applyVolumes(g);
    FE_playSound(SOUND_PREVIEW, 0);
    // The record needs its own level back, or the interface would stay at the commentary's volume
    // until applyvolumes() next runs.
    g->interfaceVolume = own;
    FE_applyVolumes(g);
}

void step(uint32_t button, int delta)
{
    for (const Volume& v : VOLUMES) {
        if (button != v.button)
            continue;
        const int value = FE_working(v.field);
        // At either end the step is dropped before anything is written, so no arrow plays and no
        // preview sounds. From 90 a step right gives 100, and another one does nothing.
        if ((delta > 0 && value >= VOLUMEMAX) || (delta < 0 && value <= 0))
            return;
        FE_setWorking(v.field, value + delta * VOLUMESTEP);
        FE_setBar(FE_working(v.field) / VOLUMESTEP, v.first, v.second, v.knob, VOLUMEPOSITIONS);
        applyvolumes();
        FE_playArrow(delta < 0 ? v.left : v.right);
        if (v.field == MSF_COMMENTARY)
            previewcommentary();
        return;
    }
}

void select(uint32_t button)
{
    // All five values are taken before the change, whichever button was pressed. A second press
    // replaces them, so back() undoes just the latest press: camera 0 pressed twice stands at 2
    // and returns to 1.
    for (int i = 0; i < KEPT; i++)
        L->kept[i] = FE_working(KEPTFIELDS[i]);
    for (const Camera& c : CAMERA)
        if (button == c.button) {
            const int n = FE_working(c.field);
            // Wraps after the last camera: 0, 1, 2, then 0 again.
            FE_setWorking(c.field, n + 1 >= CAMERAS ? 0 : n + 1);
            FE_playSound(SOUND_TOGGLE, 0);
            showcamera(c);
            return;
        }
    for (const Switch& s : SWITCHES)
        if (button == s.button) {
            FE_setWorking(s.field, !FE_working(s.field));
            FE_playSound(SOUND_TOGGLE, 0);
            FE_showSwitch(s.status, FE_working(s.field), STR_ON, STR_OFF);
            return;
        }
}

void back(uint32_t button)
{
    // Only the field of the named button is restored. A volume stepped with no press before it has
    // -1 here and keeps its new level.
    for (int i = 0; i < KEPT; i++)
        if (button == KEPTBUTTONS[i] && L->kept[i] >= 0)
            FE_setWorking(KEPTFIELDS[i], L->kept[i]);
    // showall() also applies the volumes, so a restored level is heard as well as shown.
    showall();
    forget();
}

} // namespace

int FESC33(ScreenState* screen, int message, uint32_t parameter)
{
    L = (PresentationLocals*)FE_screenBlock(L, "FESC33 Locals", (int)sizeof(PresentationLocals), message);
    if (message == FEMSG_PRE_ENTER) {
        FE_enterOptionScreen(screen, message, parameter, FEOBJ_id("BT10"));
        if (!L)
            return 0;
        L->first = FEOBJ_id("BT16");
        FE_applyMatchSettings();
        showall();
        forget();
        for (const Volume& v : VOLUMES)
            if (FeObject* b = FEOBJ_findObject(v.button))
                b->f.left = b->f.right = (uint32_t)-8;
        return 0;
    }
    if (!L)
        return FE_screenDefault(screen, message, parameter);
    switch (message) {
    case FEMSG_SELECTION_LEFT:
    case FEMSG_SELECTION_RIGHT:
        step(parameter, message == FEMSG_SELECTION_LEFT ? -1 : 1);
        break;
    case FEMSG_BUTTON_SELECTED:
        select(parameter);
        break;
    case FEMSG_BUTTON_UNSELECTED:
        // Releasing the first camera's button makes its choice final: with the kept value gone, a
        // later B press on it restores nothing.
        if (parameter == CAMERA[0].button) {
            L->kept[0] = -1;
            showcamera(CAMERA[0]);
        }
        break;
    case FEMSG_BUTTONB_PUSHED:
        back(parameter);
        break;
    case FEMSG_PRE_EXIT:
        FE_leaveOptionScreen(parameter);
        break;
    default:
        break;
    }
    return FE_screenDefault(screen, message, parameter);
}
