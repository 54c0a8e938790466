// The layout reader over arbitrary text: the input is a set of files apart
// by the byte 0x01 (a screen's layout, the menu look, containers and menu
// descriptions), read from memory with its containers and menus nested;
// the records and the objects made from them stay inside their arrays.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Frontend/feobj.h"
#include "Frontend/layman.h"
#include "Frontend/layoutfiles.h"
#include "system/arena.h"

namespace {

const char* const NAMES[] = {
    "artingame\\fescreens\\scfz.lay", "artingame\\fescreens\\menu.lay", "artingame\\fescreens\\ce00.lay",
    "artingame\\fescreens\\ce01.lay", "artingame\\fescreens\\xy00.lay", "artingame\\fescreens\\menus\\m0",
    "artingame\\fescreens\\menus\\m1",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = ARENA_reserve(16u << 20) == 1;
    if (!ready)
        return 0;
    layoutfiles::files().clear();
    size_t n = 0, start = 0;
    for (size_t i = 0; i <= size && n < sizeof NAMES / sizeof NAMES[0]; i++)
        if (i == size || data[i] == 0x01) {
            layoutfiles::put(NAMES[n++], std::string((const char*)data + start, i - start));
            start = i + 1;
        }
    LAYMAN_setLoader(layoutfiles::load);
    ArenaMark mark;
    ARENA_mark(&mark);
    if (LAYMAN_open(FEOBJ_POOLSIZE) && FEOBJ_createPool(FEOBJ_POOLSIZE)) {
        const int made = LAYMAN_readLayout("SCFZ", nullptr);
        int walked = 0;
        for (LayoutObject* r = LAYMAN_firstObject(); r; r = r->next) {
            if (++walked > FEOBJ_POOLSIZE)
                __builtin_trap();
            FEOBJ_createFromLayout(r);
        }
        if (made > FEOBJ_POOLSIZE || (made >= 0 && walked != made))
            __builtin_trap();
        FEOBJ_linkPool();
        FEOBJ_findObject(LAYMAN_firstHighlight());
        LAYMAN_close();
        FEOBJ_freePool();
    }
    ARENA_release(&mark);
    LAYMAN_setLoader(nullptr);
    return 0;
}
