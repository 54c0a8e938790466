// The front end's fades, mouse, dialogs, in-match screens, badge numbers and result
// recording, bound to the shell's, the session's and the scene's tables.
#include <cstring>

#include "Frontend/febind.h"
#include "Frontend/fefade.h"
#include "Frontend/feinmatch.h"
#include "Frontend/feresult.h"
#include "Frontend/feshape.h"
#include "system/bind/bindsvc.h"
#include "system/scenesvc.h"
#include "system/sessionsvc.h"
#include "system/shellsvc.h"

void BIND_frontend()
{
    FE_bindModules();
    shellservices.FE_initFade = FE_initFade;
    shellservices.FE_clearFade = FE_clearFade;
    sessionservices.FE_setFullFade = FE_setFullFade;
    sessionservices.FE_updateInMatch = FE_updateInMatch;
    // The session learns which screen closed (its kits or its bars may
    // need a repaint).
    sessionservices.FE_closeInMatch = [](char name[5]) {
        memcpy(name, FE_inMatchName(), 5);
        FE_closeInMatch();
    };
    sessionservices.FE_recordMatchResult = FE_recordMatchResult;
    sceneservices.FE_openInMatch = [](const char* screen, const uint8_t* picture) -> int32_t {
        return FE_openInMatch(screen, picture);
    };
    // The pages' badges: a custom team shows the badge its record names.
    sceneservices.FE_mapTeamId = [](int32_t id) -> int32_t { return FE_mapTeamId(id); };
}
