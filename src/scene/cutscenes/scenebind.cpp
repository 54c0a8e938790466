/*
 * Points entries of three service tables, for the shell, the session and the match, at the scene
 * functions, so calls made through those tables reach the scene player and its file registry.
 * Binding only stores function pointers: no group is cleared and no scene state is set up here.
 */
#include "scene/cutscenes/scenebind.h"

#include "match/msv.h"
#include "scene/cutscenes/scene.h"
#include "scene/cutscenes/sctable.h"
#include "system/sessionsvc.h"
#include "system/shellsvc.h"

void SCENE_bindservices()
{
    // The shell loads the table and the scene files at match set-up.
    shellservices.SCTABLE_set = SCTABLE_set;
    shellservices.SCENE_chooseFiles = SCENE_chooseFiles;
    shellservices.SCENE_register = SCENE_register;
    shellservices.SCENE_unregister = SCENE_unregister;
    sessionservices.SCENE_listcount = [](const SceneList* list) { return (int)list->count; };
    // Gives null both for an index outside 0..count-1 and for an entry that SCTABLE_nameok turns
    // down, so callers must expect null inside the range too.
    sessionservices.SCENE_listname = [](const SceneList* list, int i) {
        return i >= 0 && i < list->count && SCTABLE_nameok(list->entries[i]) ? list->entries[i]->name : nullptr;
    };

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
