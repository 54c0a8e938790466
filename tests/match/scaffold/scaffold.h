// What the match scaffold lets tests see of the stand-ins it provides for
// modules that are not built yet (player states, squads,
// formation links, ball actions, contact moves).
#pragma once
#include <cstdint>
#include <vector>

struct MotionControl;

// Forgets what the stand-ins logged (the kicks).
void scaffold_reset();

// Scene motion lists registered and not removed.
int scaffold_listsheld();
// While on, every list slot is taken (seq_addlist answers -1).
void scaffold_setlistsfull(bool on);
// Removes every scene motion list.
void scaffold_scenereset();

// The stand-in players' kicks: contacts made, actions cancelled at their
// contact tick with the ball not taken by another player, balls another
// player took or played before the contact, and the farthest the ball lay from the foot (in height or
// octagonal distance) at a contact that kicked it.
struct ScaffoldKickLog {
    int contacts, cancelled, taken;
    int worst;
};
const ScaffoldKickLog& scaffold_kicklog();
void scaffold_resetkicklog();

