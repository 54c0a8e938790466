// The cut scenes' state record and the questions about it, apart from the
// scene player so that drawing code may ask them without linking the
// player and the match engine behind it.
#include "scene/cutscenes/scene.h"
#include "scene/cutscenes/scenecam.h"

SceneState scene;

int SCENE_playing() { return scenestateword == SCENESTATE_PLAYING; }
int SCENE_idle() { return scenestateword == SCENESTATE_IDLE; }
int SCENE_started() { return scene.started; }
int SCENE_pending() { return scenestateword == SCENESTATE_CHOOSING || scenestateword == SCENESTATE_PLAYING; }
int SCENE_over() { return scene.ended != 0; }
