// The whole match engine into the program: the session's engine table and
// the cut scenes the match starts and waits for.
#include "scene/cutscenes/scenebind.h"
#include "system/bind/bindsvc.h"

void BIND_engine()
{
    // The game runner prepares its sides from the football database.
    BIND_matchengine(nullptr);
    SCENE_bindservices();
}
