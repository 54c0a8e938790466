#include "system/bind/bindsvc.h"

#include "match/msv.h"
#include "scene/cutscenes/scene.h"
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
    shellservices.SCTABLE_set = SCTABLE_set;
    shellservices.SCENE_chooseFiles = SCENE_chooseFiles;
    shellservices.SCENE_register = SCENE_register;
    shellservices.SCENE_unregister = SCENE_unregister;

    // Match scene: the cut scenes the match starts and waits for.
    MatchServices& m = matchservices;
    m.SCENE_init = SCENE_init;
    m.SCENE_control = SCENE_control;
    m.SCENE_step = SCENE_step;
    m.SCENE_startCutScene = [](int situation) { SCENE_startCutScene(situation); };
    m.SCENE_restartReferee = SCENE_restartReferee;
    m.SCENE_checkDecided = SCENE_checkDecided;
    m.SCENE_actorTrack = SCENE_actorTrack;
    m.SCENE_playing = SCENE_playing;
    m.SCENE_idle = SCENE_idle;
    m.SCENE_started = SCENE_started;
    m.SCENE_pending = SCENE_pending;
    m.SCENE_over = SCENE_over;
    m.SCENE_skipwait = SCENE_skipwait;
}
