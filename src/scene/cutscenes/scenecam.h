// What a playing cut scene tells the match camera: the scene player's state
// word and the scene camera block that the scene's camera track fills.  The
// match camera follows the block (its scripted cut-scene target) only while
// the state is SCENESTATE_PLAYING and the block's flags have
// SCENECAM_ACTIVE.  Both are plain globals of the scene player (one per
// game, game thread only); tests may write them directly.
#pragma once
#include <cstdint>

#include "match/fx.h"

// The scene player's state word.
enum : uint16_t {
    SCENESTATE_IDLE = 1,        // no scene
    SCENESTATE_CHOOSING = 2,    // a scene is chosen; waits for event 47 to settle
    SCENESTATE_ENDING = 4,
    SCENESTATE_PLAYING = 8
};

// SceneCamera flags.
constexpr uint32_t SCENECAM_ACTIVE = 0x800;     // a camera event of the scene has run

// Whole pitch units throughout.  Cleared at the start of every scene.
struct SceneCamera {
    PitchPoint fixedPoint;
    PitchPoint offset;              // added to the target
    uint32_t flags;                 // SCENECAM_
    // What the camera looks at: a player's or the referee's position (the
    // steering block's x, y, z), or &fixedPoint; null: the fixed point.
    const PitchPoint* target;
    PitchPoint eye;                 // a negative height means 3200
    Fixed fov;                      // field of view in 16.16 turns; 0 unset
};

extern SceneCamera scenecamera;
extern uint16_t scenestateword;     // SCENESTATE_
