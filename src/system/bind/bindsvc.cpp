#include "system/bind/bindsvc.h"

#include "scene/overlay/igpopup.h"
#include "scene/overlay/popup.h"
#include "scene/overlay/gamefont.h"
#include "scene/pipeline/r3dmath.h"
#include "scene/textures/dtexture.h"
#include "system/shellsvc.h"

void SETUP_bindservices()
{
    // Match scene.
    shellservices.R3D_initConstants = R3D_initConstants;
    shellservices.DTEX_setPreferIndexed = DTEX_setPreferIndexed;
    shellservices.IGPOPUP_startMatch = IGPOPUP_startMatch;
    shellservices.IGPOPUP_reset = IGPOPUP_reset;
    shellservices.IGPOPUP_close = IGPOPUP_close;
    shellservices.IGPOPUP_setFrequency = IGPOPUP_setFrequency;
    shellservices.POPUP_new = POPUP_new;
    shellservices.POPUP_delete = POPUP_delete;
    shellservices.POPUP_create = POPUP_create;
    shellservices.POPUP_destroy = POPUP_destroy;
    shellservices.POPUP_update = POPUP_update;
    shellservices.POPUP_draw = POPUP_draw;
    shellservices.POPUP_isBusy = POPUP_isBusy;
    shellservices.POPUP_advance = POPUP_advance;
    shellservices.GFONT_create = GFONT_create;
    shellservices.GFONT_destroy = GFONT_destroy;
}
