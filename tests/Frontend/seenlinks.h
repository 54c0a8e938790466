// Where a person looks on a screen: the buttons that can take the
// highlight as it shows, and what is wrong with a button's link one way,
// from where the buttons lie.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>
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

// Where 'c' lies from 'o' the way of 'direction' (0 up, 1 down, 2 left,
// 3 right): that way at all (wholly past that side of 'o'), in line with
// 'o' (the two overlap across the way: its row or its column), and how
// far along the way and across it, centre to centre.
struct Lie {
    bool thatWay, inLine;
    long along, across;
};

inline Lie lie(const FeObject* o, const FeObject* c, int direction)
{
    const long ox = o->f.x, oy = o->f.y, ow = o->f.width, oh = o->f.height;
    const long cx = c->f.x, cy = c->f.y, cw = c->f.width, ch = c->f.height;
    const bool thatWay = direction == 0 ? cy + ch <= oy : direction == 1 ? cy >= oy + oh
                         : direction == 2 ? cx + cw <= ox : cx >= ox + ow;
    const bool overlapx = cx < ox + ow && ox < cx + cw, overlapy = cy < oy + oh && oy < cy + ch;
    const long dx = std::labs((cx * 2 + cw) - (ox * 2 + ow)), dy = std::labs((cy * 2 + ch) - (oy * 2 + oh));
    return direction < 2 ? Lie{thatWay, overlapx, dy, dx} : Lie{thatWay, overlapy, dx, dy};
}

// Whether a button lying at 'c' lies nearer than one at 'target': in line
// where the target is not; else, as much in line, no farther along nor
// across and nearer one of the two ways.
inline bool nearer(const Lie& c, const Lie& target)
{
    if (c.inLine != target.inLine)
        return c.inLine;
    return c.along <= target.along && c.across <= target.across && (c.along < target.along || c.across < target.across);
}

// What is wrong with 'o's link 'link' that way ("" nothing), from what a
// person sees of the buttons 'all' (shown and enabled): the target lies the
// way pressed, and no button lies nearer that way; with nothing lying that
// way there is no link.
inline std::string linkfault(const FeObject* o, int direction, uint32_t link, const std::vector<FeObject*>& all)
{
    const FeObject* target = nullptr;
    for (const FeObject* c : all)
        if (c != o && c->f.id == link)
            target = c;
    const std::string goes = target ? std::string("goes to ") + FE_idToName(link) : "goes nowhere";
    const Lie to = target ? lie(o, target, direction) : Lie{};
    if (target && !to.thatWay)
        return goes + ", which does not lie that way";
    for (const FeObject* c : all) {
        const Lie l = c == o || c == target ? Lie{} : lie(o, c, direction);
        if (l.thatWay && (!target || nearer(l, to)))
            return goes + ", and " + FE_idToName(c->f.id) + (target ? " lies nearer that way" : " lies that way");
    }
    return "";
}

// Its link that way (0 none).
inline uint32_t linkof(const FeObject* o, int direction)
{
    const uint32_t links[4] = {o->f.up, o->f.down, o->f.left, o->f.right};
    return links[direction];
}

} // namespace seenlinks
