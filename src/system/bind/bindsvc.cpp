#include "system/bind/bindsvc.h"

#include "database/fedb.h"
#include "match/mo.h"
#include "match/plr.h"
#include "match/rnd.h"
#include "scene/pipeline/r3dmath.h"
#include "scene/textures/dtexture.h"
#include "system/cmdfile.h"
#include "system/ctrl.h"
#include "system/settings.h"
#include "system/shellsvc.h"

void SETUP_bindservices()
{
    // Match scene.
    shellservices.R3D_initConstants = R3D_initConstants;
    shellservices.DTEX_setPreferIndexed = DTEX_setPreferIndexed;
    // Match engine and the motion library.
    shellservices.rnd_seed = rnd_seed;
    shellservices.MO_free = MO_free;
    // Football database.
    FEDB_bindservices();
    // What the command file hands on: the sound-off bits to the settings,
    // the local pads' sides to the controller slots, the side ratings to
    // the match's players.
    cmdfilehooks.soundoff = SETUP_setsoundoff;
    cmdfilehooks.setlocalside = CTRL_setlocalside;
    cmdfilehooks.setsidestats = plr_setsidestats;
}
