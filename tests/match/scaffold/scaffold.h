// What the match scaffold lets tests see of the stand-ins it provides for
// modules that are not built yet (player states, squads,
// formation links, ball actions, contact moves).
#pragma once
#include <vector>

struct MotionControl;

// Forgets what the stand-ins logged (the kicks).
void scaffold_reset();

// One play on a scene actor (seq_playonactor).
struct ScaffoldActorPlay {
    const MotionControl* control;
    int id, heading, startTick, blendTicks, mirror;
};
// Every play on a scene actor since the last scaffold_scenereset, in order.
const std::vector<ScaffoldActorPlay>& scaffold_actorplays();
// Scene motion lists registered and not removed.
int scaffold_listsheld();
// While on, seq_addlist answers -1 (every list slot taken).
void scaffold_setlistsfull(bool on);
// Forgets the lists, the plays and the full switch.
void scaffold_scenereset();

// The stand-in players' kicks: contacts made, actions cancelled at their
// contact tick, and the farthest the ball lay from the foot (in height or
// octagonal distance) at a contact that kicked it.
struct ScaffoldKickLog {
    int contacts, cancelled;
    int worst;
};
const ScaffoldKickLog& scaffold_kicklog();
void scaffold_resetkicklog();

