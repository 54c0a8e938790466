// Loading the 3D driver library and binding its entry table.
#include "7limra/inithal.h"

#include "7limra/glimrahost.h"
#include "7limra/glimrastate.h"
#include "7limra/initgrf.h"
#include "platform/module.h"
#include "win/abort.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

namespace {

// Keeps one live driver binding and eight saved ones. A binding is a record in g_live paired with
// the function pointers in GLIMRA_TABLE, and the two halves are copied together, or the bound bits
// would describe another driver's table. GLIMRA_setdriver settles the name, closes a driver that
// is already live and hands over to GLIMRA_opendll, which loads the library and fills the table.
// inithal has to come after that: it checks the bound bits and installs the graphics hooks, which
// restorehal takes out again once graphics are down.
constexpr int BINDINGS = 8;

// A null module means that no driver is bound. The bits in 'bound' are the record of what the
// driver exports, since the table itself holds a callable pointer in every slot.
struct Binding {
    plat::Module* module = nullptr;
    std::string path;
    uint64_t bound = 0;   // bit per slot
};

Binding g_live;
Binding g_saved[BINDINGS];
int g_current = 0;
// The last name asked for and why it could not be loaded.
std::string g_asked, g_loaderror;

// Entries the library itself calls; a driver without one cannot run it.
// idle is optional (no task is added), and the game never calls the rest.
constexpr uint64_t bit(int slot)
{
    // The shift is done in 64 bits because there are 34 slots; a 32-bit mask would lose the last
    // two.
    return uint64_t(1) << slot;
}
constexpr uint64_t REQUIRED =
    bit(GLIMRA_SLOT_setstate) | bit(GLIMRA_SLOT_init) | bit(GLIMRA_SLOT_about) | bit(GLIMRA_SLOT_setvideomode) |
    bit(GLIMRA_SLOT_window) | bit(GLIMRA_SLOT_lockwindow) | bit(GLIMRA_SLOT_unlockwindow) | bit(GLIMRA_SLOT_clip) |
    bit(GLIMRA_SLOT_clearwindow) | bit(GLIMRA_SLOT_flushwindow) | bit(GLIMRA_SLOT_pageflip) |
    bit(GLIMRA_SLOT_restore) | bit(GLIMRA_SLOT_selectdisplay) | bit(GLIMRA_SLOT_settexture) |
    bit(GLIMRA_SLOT_talloc) | bit(GLIMRA_SLOT_tupdate) | bit(GLIMRA_SLOT_treset) | bit(GLIMRA_SLOT_drawtri) |
    bit(GLIMRA_SLOT_drawquad) | bit(GLIMRA_SLOT_drawline) | bit(GLIMRA_SLOT_drawtrimesh) |
    bit(GLIMRA_SLOT_drawquadmesh) | bit(GLIMRA_SLOT_drawpointmesh);

// Built from the same list as the slot enum, so a slot number indexes its own name.
const char* const ENTRYNAMES[GLIMRA_SLOTS] = {
#define GLIMRA_ENTRY_NAME(name, bytes) #name,
    GLIMRA_ENTRY_LIST(GLIMRA_ENTRY_NAME)
#undef GLIMRA_ENTRY_NAME
};

// Reached through an entry the driver does not provide.
void missingentry(int slot)
{
    ABORTPOS();
    // Without a module the message reports the last name asked for and the first load error, or
    // "no driver set" when no load has failed.
    if (!g_live.module)
        fatalabort("GLIMRA - NO 3D DRIVER FOR %s. \"%s\" COULD NOT BE LOADED: %s\n", ENTRYNAMES[slot],
                   g_asked.c_str(), g_loaderror.empty() ? "no driver set" : g_loaderror.c_str());
    else
        fatalabort("GLIMRA - 3D DRIVER %s HAS NO %s ENTRY.\n", g_live.path.c_str(), ENTRYNAMES[slot]);
}

template <int Slot, typename F>
struct Missing;
template <int Slot, typename R, typename... A>
struct Missing<Slot, R(A...)> {
    static R call(A...)
    {
        missingentry(Slot);   // returns only when a hook cancelled the stop
        if constexpr (!std::is_void_v<R>)
            return R{};
    }
};

const GLIMRA_ENTRIES EMPTY = {
#define GLIMRA_ENTRY_MISSING(name, bytes) &Missing<GLIMRA_SLOT_##name, GLIMRA_##name##_fn>::call,
    GLIMRA_ENTRY_LIST(GLIMRA_ENTRY_MISSING)
#undef GLIMRA_ENTRY_MISSING
};

GLIMRA_ENTRIES g_savedtables[BINDINGS] = {EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY};

int slotnumber(int slot)
{
    return slot >= 0 && slot < BINDINGS ? slot : 0;
}

void bindall(plat::Module* m)
{
    GLIMRA_ENTRIES& t = GLIMRA_TABLE;
    t = EMPTY;
    g_live.bound = 0;
#define GLIMRA_ENTRY_BIND(name, bytes)                                                    \
    if (void* sym = plat::module_symbol(m, GLIMRA_EXPORTNAMES[GLIMRA_SLOT_##name])) {     \
        t.name = reinterpret_cast<GLIMRA_##name##_fn*>(sym);                              \
        g_live.bound |= bit(GLIMRA_SLOT_##name);                                          \
    }
    GLIMRA_ENTRY_LIST(GLIMRA_ENTRY_BIND)
#undef GLIMRA_ENTRY_BIND
}

// Tells whether a binding still refers to the module. GLIMRA_close asks this after it has emptied
// the live binding and the slot that was current, so a match then means another saved slot.
bool heldelsewhere(plat::Module* m)
{
    if (g_live.module == m)
        return true;
    for (const Binding& b : g_saved)
        if (b.module == m)
            return true;
    return false;
}

plat::Module* load(const std::string& name, std::string* path)
{
    std::string error;
    plat::Module* m = plat::module_load(name, path, &error);
    // The first error is kept: when the retry with "a" appended fails too, the report is still
    // about the name that was asked for.
    if (!m && g_loaderror.empty())
        g_loaderror = error;
    return m;
}

} // namespace

GLIMRA_ENTRIES GLIMRA_TABLE = EMPTY;

const char* const GLIMRA_EXPORTNAMES[GLIMRA_SLOTS] = {
#define GLIMRA_ENTRY_EXPORT(name, bytes) "_GLIMRA_" #name "@" #bytes,
    GLIMRA_ENTRY_LIST(GLIMRA_ENTRY_EXPORT)
#undef GLIMRA_ENTRY_EXPORT
};

// The range test comes before the shift, which would be undefined for a negative slot or one past
// 63.
bool GLIMRA_bound(int slot)
{
    return slot >= 0 && slot < GLIMRA_SLOTS && (g_live.bound & bit(slot));
}

const char* GLIMRA_loadedpath()
{
    return g_live.path.c_str();
}

// When neither name loads, the live binding is left as it was. On a version mismatch the result is
// also 0, but the module is already live and stays so, and a later GLIMRA_setdriver closes it. A
// driver without an about entry, or whose about gives null, passes here; inithal refuses the
// missing entry.
int GLIMRA_opendll(const char* name)
{
    std::string base = name ? name : "";
    g_asked = base;
    g_loaderror.clear();
    std::string path;
    plat::Module* m = load(base, &path);
    if (!m)
        m = load(base + "a", &path);
    if (!m) {
        logprintf(nullptr, 0, "[GLIMRA] cannot load 3D driver %s: %s\n", base.c_str(), g_loaderror.c_str());
        return 0;
    }
    logprintf(nullptr, 0, "[GLIMRA] 3D driver %s\n", path.c_str());
    g_live.module = m;
    g_live.path = path;
    bindall(m);

    if (GLIMRA_bound(GLIMRA_SLOT_setstate))
        GLIMRA_TABLE.setstate(GLS_LIBVERSION, GLIMRA_VERSION);
    if (GLIMRA_bound(GLIMRA_SLOT_about)) {
        const GLIMRA_ABOUT* about = GLIMRA_TABLE.about();
        if (about && about->version != GLIMRA_VERSION) {
            printf("GLIMRA_opendll - DRIVER VERSION MISMATCH.\nLIBRARY WANTS 104. YOUR MODULE IS %d.\n"
                   "USING 103 WILL WORK EXCEPT FOR ABOUTDISPLAYMODES\n",
                   (int)about->version);
            fflush(stdout);
            return 0;
        }
    }
    return 1;
}

void GLIMRA_selectbinding(int slot)
{
    g_current = slotnumber(slot);
    g_live = g_saved[g_current];
    GLIMRA_TABLE = g_savedtables[g_current];
}

void GLIMRA_savebinding(int slot)
{
    slot = slotnumber(slot);
    // Numbers out of range became 0 above, so saving to slot 8 or -1 does nothing either.
    if (slot == 0)
        return;
    g_saved[slot] = g_live;
    g_savedtables[slot] = GLIMRA_TABLE;
}

int GLIMRA_getbinding()
{
    return g_current;
}

int GLIMRA_bindingcount()
{
    return BINDINGS;
}

// A running driver is stopped first, so nothing calls into the unloaded
// library later.  The library is freed only once no saved binding refers
// to it, so a saved copy never points into an unloaded library.
void GLIMRA_close()
{
    if (g_live.module)
        GLIMRA_driverclosing();
    // Module and slot number are read first because selecting slot 0 overwrites both. Saving the
    // now empty binding then clears the old slot. With slot 2 current and the same module also
    // saved in slot 3, slot 2 is emptied and the library stays loaded.
    plat::Module* m = g_live.module;
    int previous = g_current;
    GLIMRA_selectbinding(0);
    GLIMRA_savebinding(previous);
    if (m && !heldelsewhere(m))
        plat::module_free(m);
}

int GLIMRA_setdriver(const char* name)
{
    std::string chosen = name ? name : "";
    if (!chosen.empty() && chosen[0] == '!')
        chosen.erase(0, 1);
    else if (const char* env = getenv("GLIMRA_DRIVERNAME"))
        chosen = env;
    // Closing selects slot 0, so a replaced driver is bound into slot 1 too.
    if (g_live.module)
        GLIMRA_close();
    // Slot 0 has to stay the empty binding. An empty slot 3 selected beforehand remains current
    // and takes the new driver. The binding is live only at this point; GLIMRA_savebinding has to
    // be called to store it in the slot.
    if (g_current == 0)
        g_current = 1;
    return GLIMRA_opendll(chosen.c_str());
}

int inithal()
{
    // A missing about entry is taken as the sign that no driver was set. The returns after
    // fatalabort matter, since it can come back when a hook cancels the stop, and the hooks must
    // not be installed then.
    if (!GLIMRA_bound(GLIMRA_SLOT_about)) {
        ABORTPOS();
        fatalabort("inithal - MUST SET GLIMRA DRIVER BEFORE CALLING INITHAL.\n");
        return 0;
    }
    for (int slot = 0; slot < GLIMRA_SLOTS; ++slot) {
        if ((REQUIRED & bit(slot)) && !GLIMRA_bound(slot)) {
            ABORTPOS();
            fatalabort("inithal - 3D DRIVER %s HAS NO %s ENTRY.\n", g_live.path.c_str(), ENTRYNAMES[slot]);
            return 0;
        }
    }
    // Static, so the pointer handed to the host stays valid after this function returns.
    static const GLIMRA_HOOKS hooks = {GLIMRA_initgraphics, GLIMRA_restoregraphics, GLIMRA_setwindow,
                                       GLIMRA_pageflip, GLIMRA_makepagewindow};
    GLIMRA_host.installhooks(&hooks);
    return 1;
}

void restorehal()
{
    if (GLIMRA_host.graphicsstate() != 0) {
        ABORTPOS();
        fatalabort("restorehal - DO NOT CALL WHILE GRAPHICS INITIALIZED.\n");
        return;
    }
    GLIMRA_host.installhooks(nullptr);
}
