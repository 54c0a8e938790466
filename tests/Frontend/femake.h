// A front-end object made the way the layout reader makes one: a picture
// of a bank (or "NULL"), its box and draw kind, opaque and shown; the
// pool is chained after it.  Tests and the benchmarks share it.
#pragma once
#include <functional>

#include "Frontend/feobj.h"
#include "Frontend/feshape.h"
#include "Frontend/layman.h"

namespace fetest {

inline FeObject* makeObject(const char* id, const char* bank, const char* shape, int x, int y, int w, int h,
                            std::function<void(LayoutObject&)> more = nullptr)
{
    LayoutObject r{};
    r.f.id = FE_packCode(id);
    r.f.alpha = 255;
    r.f.textId = FEOBJ_NOTEXT;
    r.f.textColour = FE_packCode("wite");
    r.f.shapeFile = FE_packCode(bank);
    r.f.shape = FE_packCode(shape);
    r.f.x = (uint16_t)x, r.f.y = (uint16_t)y, r.f.width = (uint16_t)w, r.f.height = (uint16_t)h;
    if (more)
        more(r);
    FeObject* o = FEOBJ_createFromLayout(&r);
    FEOBJ_linkPool();
    return o;
}

} // namespace fetest
