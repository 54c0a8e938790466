// The in-match front end.
#include "Frontend/feinmatch.h"

#include <cstdio>
#include <cstring>

#include "Frontend/febase.h"
#include "Frontend/fectrl.h"
#include "Frontend/femain.h"
#include "Frontend/femouse.h"
#include "Frontend/fepc.h"
#include "Frontend/fescreen.h"
#include "Frontend/festate.h"
#include "system/ctrl.h"
#include "system/session.h"

namespace {

// The match behind the menu, dimmed to 5/8 of its brightness.
constexpr uint32_t DIM = 5, DIMSHIFT = 3;

struct InMatch {
    char name[5];
    uint16_t word;
    int32_t savedState;
    uint8_t lent[FE_SCREENS];   // screens given the plain handler for this run
};
InMatch I;

// The screens the pause page opens and those they lead to.
constexpr int SCREENS[] = {16, 30, 31, 32};

// A screen without a handler of its own still takes the shared rules
// inside a match: its push buttons' gotos, Start back to the match.
int plainscreen(ScreenState* record, int message, uint32_t parameter)
{
    if (message == FEMSG_PRE_ENTER) {
        FE_screenInit(record, message, parameter, nullptr);
        return 0;
    }
    return FE_screenDefault(record, message, parameter);
}

// The kept picture: the match's pixels, dimmed, opaque.
void keeppicture(const uint8_t* picture)
{
    FE_matchPicture = IMG_create(640, 480);
    if (!FE_matchPicture)
        return;
    for (int32_t y = 0; y < 480; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(FE_matchPicture->base + FE_matchPicture->rowtable[y]);
        for (int32_t x = 0; x < 640; ++x) {
            uint32_t p = 0;
            if (picture)
                memcpy(&p, picture + FE_MATCHPICTUREHEADER + ((size_t)y * 640 + x) * 4, 4);
            const uint32_t r = ((p >> 16 & 0xFF) * DIM) >> DIMSHIFT, g = ((p >> 8 & 0xFF) * DIM) >> DIMSHIFT,
                           b = ((p & 0xFF) * DIM) >> DIMSHIFT;
            row[x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    }
}

} // namespace

int FE_openInMatch(const char* name, const uint8_t* picture)
{
    if (FE_inMatchFlags & FE_INMATCH_OPEN)
        return 0;
    I = InMatch{};
    FE_inMatchFlags = FE_INMATCH_OPEN;
    snprintf(I.name, sizeof I.name, "%.4s", name ? name : "");
    keeppicture(picture);
    I.savedState = sessionstate.framestate;
    sessionstate.framestate = FRAME_FRONTEND;
    // The match's own input stops while its front end reads the pads.
    CTRL_setfreeze(1);
    FEMOUSE_open();
    FEPC_open();
    FE_controlCommand(0, nullptr, 0);
    FE_startFrames();
    FE_openFrontEnd();
    // The pause page's choice was made with a press that is still down:
    // it is not a press on the screen (its Continue would leave at once).
    FE_ignoreHeldPads();
    for (int n : SCREENS)
        if (!FE_getScreenHandler(n)) {
            FE_setScreenHandler(n, plainscreen);
            I.lent[n] = 1;
        }
    // Back from the first screen leaves the front end for the match.
    FE_resetHistory("SC99");
    FE_enterScreen(I.name);
    FE_showMatchBackdrop();
    return 1;
}

int FE_updateInMatch()
{
    if (!(FE_inMatchFlags & FE_INMATCH_OPEN))
        return 0;
    FE_tick();
    if (FE_inMatchFlags & FE_INMATCH_LEAVING)
        return 0;
    FE_render();
    return 1;
}

int FE_closeInMatch()
{
    if (!(FE_inMatchFlags & FE_INMATCH_OPEN))
        return 0;
    FE_stopFrames();
    FE_closeFrontEnd();
    FE_controlCommand(1, nullptr, 0);
    FEMOUSE_close();
    FEPC_close();
    IMG_free(FE_matchPicture);
    FE_matchPicture = nullptr;
    sessionstate.framestate = I.savedState;
    CTRL_setfreeze(0);
    FE_clearHistory();
    for (int n : SCREENS)
        if (I.lent[n])
            FE_setScreenHandler(n, nullptr);
    FE_inMatchFlags = 0;
    I.name[0] = 0;
    return 1;
}

const char* FE_inMatchName()
{
    return I.name;
}
