// Stand-ins for the plays on players that start their motions (seq_play and
// seq_resetplayer) until the match plays motions: no motion starts, so
// every control stays in steered mode (flags 0x8 and 0x1) and its body
// keeps the standing root height.
#include <cstddef>

#include "match/loco.h"
#include "match/seq.h"
#include "scaffold.h"

namespace {

constexpr uint8_t STEERED = 0x8 | 0x1;
constexpr int LOG_SIZE = 64;

struct Played {
    const MotionControl* control;
    int id;
};
Played playlog[LOG_SIZE];

void note(const MotionControl* control, int id)
{
    for (Played& p : playlog)
        if (p.control == control || !p.control) {
            p = {control, id};
            return;
        }
}

}  // namespace

int scaffold_lastsequence(const MotionControl* control)
{
    for (const Played& p : playlog)
        if (p.control == control)
            return p.id;
    return -1;
}

void scaffold_reset()
{
    scaffold_resetkicklog();
    for (Played& p : playlog)
        p = {};
}

int seq_resetplayer(MotionControl* control, int full)
{
    if (!control)
        return 0;
    if (full) {
        control->seq = nullptr;
        control->onEnd = nullptr;
        control->channel = nullptr;
        control->leanRest = -14;
    }
    control->bodyScaleOn = 1;
    control->style = 0;
    control->lean = control->leanRest;
    control->leanWant = 0;
    control->seqFlags |= STEERED;
    int facing = control->steer ? control->steer->facing : 0;
    control->look = (int16_t)facing;
    control->lookWant = (uint16_t)facing;
    return facing;
}

int seq_play(MotionControl* control, int id, SeqChainFn onEnd, int heading)
{
    (void)heading;
    if (!control)
        return id;
    control->onEnd = onEnd;
    control->style = 11;
    control->slideTicks = 0;
    control->seqFlags |= STEERED;
    note(control, id);
    return id;
}
