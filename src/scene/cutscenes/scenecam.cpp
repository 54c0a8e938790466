// The scene player's state word and camera block, shared with the camera.
#include "scene/cutscenes/scenecam.h"

SceneCamera scenecamera;
uint16_t scenestateword = SCENESTATE_IDLE;
