// Typed entry points of a loaded driver, for the driver's tests, demo and
// benchmark (the game binds its own table).  Header-only.
#pragma once
#include "7limra/glimradrv.h"
#include "platform/module.h"

#include <string>

struct GsApi {
    GLIMRA_clearwindow_fn* clearwindow;
    GLIMRA_drawpoint_fn* drawpoint;
    GLIMRA_drawtri_fn* drawtri;
    GLIMRA_unlockwindow_fn* unlockwindow;
    GLIMRA_writerect_fn* writerect;
    GLIMRA_about_fn* about;
    GLIMRA_restore_fn* restore;
    GLIMRA_drawlinemesh_fn* drawlinemesh;
    GLIMRA_tupdate_fn* tupdate;
    GLIMRA_drawquadmesh_fn* drawquadmesh;
    GLIMRA_pageflip_fn* pageflip;
    GLIMRA_drawline_fn* drawline;
    GLIMRA_settexture_fn* settexture;
    GLIMRA_setvideomode_fn* setvideomode;
    GLIMRA_init_fn* init;
    GLIMRA_drawpointmesh_fn* drawpointmesh;
    GLIMRA_lockwindow_fn* lockwindow;
    GLIMRA_talloc_fn* talloc;
    GLIMRA_readrect_fn* readrect;
    GLIMRA_drawpointstrip_fn* drawpointstrip;
    GLIMRA_flushwindow_fn* flushwindow;
    GLIMRA_idle_fn* idle;
    GLIMRA_sync_fn* sync;
    GLIMRA_setstate_fn* setstate;
    GLIMRA_treset_fn* treset;
    GLIMRA_drawtrifan_fn* drawtrifan;
    GLIMRA_is_fn* is;
    GLIMRA_drawlinestrip_fn* drawlinestrip;
    GLIMRA_drawtristrip_fn* drawtristrip;
    GLIMRA_drawquad_fn* drawquad;
    GLIMRA_drawtrimesh_fn* drawtrimesh;
    GLIMRA_window_fn* window;
    GLIMRA_clip_fn* clip;
    GLIMRA_selectdisplay_fn* selectdisplay;
};
static_assert(sizeof(GsApi) == 34 * sizeof(void*), "one pointer an entry, in table order");

// Binds all 34 entries in table order; the number of entries missing.
inline int gsbind(plat::Module* m, GsApi& api)
{
    void** slot = reinterpret_cast<void**>(&api);
    int missing = 0;
    for (int i = 0; i < 34; ++i) {
        slot[i] = plat::module_symbol(m, GLIMRA_EXPORTS[i]);
        missing += slot[i] == nullptr;
    }
    return missing;
}

// Loads "GlimraSoftwareR" from the program's folder and binds it; null with
// 'error' filled when that fails.
inline plat::Module* gsload(GsApi& api, std::string* error)
{
    plat::Module* m = plat::module_load("GlimraSoftwareR", nullptr, error);
    if (m && gsbind(m, api) != 0) {
        if (error)
            *error = "GlimraSoftwareR lacks entry points";
        plat::module_free(m);
        return nullptr;
    }
    return m;
}
