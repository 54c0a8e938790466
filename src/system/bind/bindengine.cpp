// The whole match engine into the program: the session's engine table, the
// cut scenes the match starts and waits for, and what the heads-up bars
// read of the match.
#include "match/cmd.h"
#include "match/ctl.h"
#include "match/plr.h"
#include "scene/cutscenes/scenebind.h"
#include "scene/overlay/pbar.h"
#include "system/bind/bindsvc.h"

void BIND_engine()
{
    // The game runner prepares its sides from the football database.
    BIND_matchengine(nullptr);
    SCENE_bindservices();
    BIND_trace();
    pbarqueries.ownerStamina = plr_ownerstamina;
    pbarqueries.ownerPower = ctl_ownergauge;
    pbarqueries.sprintPercent = ctl_sprintpercent;
    pbarqueries.powerLimit = [](int32_t attribute) { return (int32_t)plr_skillpercent(attribute); };
}
