// Where a person looks on a screen: the buttons that can take the
// highlight as it shows, and the one lying each way from a button.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Frontend/fegfx.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"

namespace seenlinks {

// The objects a person can highlight on a screen as it comes: selectable,
// shown, in an enabled controller slot, on the screen, and not placed by a
// menu (a menu's buttons wrap round, as menus do).
inline std::vector<FeObject*> selectables()
{
    std::vector<FeObject*> out;
    for (FeObject* o = FEOBJ_first(); o; o = FEOBJ_next(o))
        if (o->f.type == 4 && !(o->flags & FEOBJ_HIDDEN) && FE_isControllerEnabled(o->f.controllerSlot) &&
            o->f.x < FE_WIDTH && o->f.y < FE_HEIGHT && !(o->parent && o->parent->f.type != 3))
            out.push_back(o);
    return out;
}

// The button a person sees from 'o' in 'direction' (0 up, 1 down, 2 left,
// 3 right): of those lying wholly past that side of it, the nearest, its
// centre's distance along the way plus twice its offset across; none (0)
// when nothing lies that way.
inline uint32_t neighbour(const FeObject* o, int direction, const std::vector<FeObject*>& all)
{
    const int ox = o->f.x, oy = o->f.y, ow = o->f.width, oh = o->f.height;
    uint32_t best = 0;
    long bestscore = 0;
    for (const FeObject* c : all) {
        if (c == o)
            continue;
        const int cx = c->f.x, cy = c->f.y, cw = c->f.width, ch = c->f.height;
        const bool past = direction == 0 ? cy + ch <= oy : direction == 1 ? cy >= oy + oh
                          : direction == 2 ? cx + cw <= ox : cx >= ox + ow;
        if (!past)
            continue;
        const long dx = std::labs((cx * 2 + cw) - (ox * 2 + ow)), dy = std::labs((cy * 2 + ch) - (oy * 2 + oh));
        const long score = direction < 2 ? dy + 2 * dx : dx + 2 * dy;
        if (!best || score < bestscore)
            best = c->f.id, bestscore = score;
    }
    return best;
}

// Its link that way (0 none).
inline uint32_t linkof(const FeObject* o, int direction)
{
    const uint32_t links[4] = {o->f.up, o->f.down, o->f.left, o->f.right};
    return links[direction];
}

} // namespace seenlinks
