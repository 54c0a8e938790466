// Loading and unloading the database images and the language file.
#include "database/fedb.h"

#include "Frontend/festate.h"
#include "database/fcdb.h"
#include "database/fcdbstat.h"
#include "database/fcdbview.h"
#include "database/fclg.h"
#include "database/tournmatch.h"
#include "system/arena.h"
#include "system/dbsvc.h"
#include "system/gamefile.h"
#include "win/abort.h"

namespace {

// Loads the database images and the language file into arena blocks, owns those blocks and hands
// them to the database and the string index. FEDB_load drops what was loaded, reads the three
// database files and ends in FEDB_attachLanguage, which reads the language file, rebuilds the
// index and attaches the images. One static Loader holds the blocks, the current slot and the
// option word.
struct Image {
    void* data;
    uint32_t size;
};

struct Loader {
    Image main;
    Image playerText;
    Image teamText[FEDB_SLOTS];
    Image current;          // the team-text image attached
    Image language;
    int slot = -1;
    uint32_t option;
    int languageLoads;
};
Loader loader;

void release(Image& i)
{
    if (i.data)
        ARENA_purgememadr(i.data);
    i = Image{};
}

bool german()
{
    return FE_language == FE_LANGUAGE_GERMAN;
}

} // namespace

const char* FEDB_mainFile(int g)
{
    return g ? "dataingame\\fcdbger.dbi" : "dataingame\\fcdbeng.dbi";
}
const char* FEDB_teamTextFile(int g)
{
    return g ? "dataingame\\fcdbtger.dbi" : "dataingame\\fcdbteng.dbi";
}
const char* FEDB_playerTextFile(int g)
{
    return g ? "dataingame\\fcdbpger.dbi" : "dataingame\\fcdbpeng.dbi";
}
const char* FEDB_languageFile(int g)
{
    return g ? "dataingame\\fcger.bin" : "dataingame\\fceng.bin";
}

void* FEDB_loadRequired(const char* path, uint32_t* size)
{
    void* p = FILE_LoadSized(path, 0, size);
    if (!p) {
        ABORTPOS();
        fatalabort("Cannot load the file %s\n", path);
    }
    return p;
}

void FEDB_attachOrStop(const void* main, uint32_t mainSize, const void* teamText, uint32_t teamTextSize,
                       const void* playerText, uint32_t playerTextSize, const char* const names[3])
{
    if (FCDB_attachImages(main, mainSize, teamText, teamTextSize, playerText, playerTextSize))
        return;
    // Stays 0 unless FCDB_attachError sets it, and a value outside 0..2 falls back to the first
    // name, so the message can name a file in each case.
    int which = 0;
    const char* why = FCDB_attachError(&which);
    ABORTPOS();
    fatalabort("Bad database file %s: %s\n", names[which >= 0 && which < 3 ? which : 0], why);
}

void FEDB_load(int slot)
{
    if (slot < 0 || slot >= FEDB_SLOTS)
        slot = 0;
    // A second load replaces whatever the first one left.
    FCDB_detachImages();
    // The database was detached first because these blocks are the images it was attached to.
    release(loader.language);
    release(loader.main);
    release(loader.playerText);
    for (Image& i : loader.teamText)
        release(i);
    // A copy of one teamText entry, not a second owner: it is cleared, never released, or the
    // block would be freed twice.
    loader.current = Image{};

    int g = german();
    loader.main.data = FEDB_loadRequired(FEDB_mainFile(g), &loader.main.size);
    loader.playerText.data = FEDB_loadRequired(FEDB_playerTextFile(g), &loader.playerText.size);
    Image& t = loader.teamText[slot];
    t.data = FEDB_loadRequired(FEDB_teamTextFile(g), &t.size);
    loader.current = t;
    // Setting the slot already here does not make FEDB_attachLanguage return early, because the
    // language image was released above and its data is null.
    loader.slot = slot;
    loader.option = 0;
    // On a second load the index still exists and this returns -1; the old table is kept and
    // refilled by the build in FEDB_attachLanguage.
    FCLG_reserveIndex(FCLG_STRINGS, 0);
    FEDB_attachLanguage(slot);
}

void FEDB_attachLanguage(int slot)
{
    if (slot < 0 || slot >= FEDB_SLOTS || !loader.teamText[slot].data)
        return;
    if (loader.language.data && slot == loader.slot)
        return;
    int g = german();
    // The indexed strings lie in this block, so none may be fetched until FCLG_buildIndex below
    // has gone over the new image.
    release(loader.language);
    loader.language.data = FEDB_loadRequired(FEDB_languageFile(g), &loader.language.size);
    loader.languageLoads++;
    loader.current = loader.teamText[slot];
    FCLG_buildIndex(loader.language.data, loader.language.size);
    loader.slot = slot;
    // Same order as the images passed to FEDB_attachOrStop, which picks the name by the number of
    // the refused image.
    const char* const names[3] = {FEDB_mainFile(g), FEDB_teamTextFile(g), FEDB_playerTextFile(g)};
    FEDB_attachOrStop(loader.main.data, loader.main.size, loader.current.data, loader.current.size,
                      loader.playerText.data, loader.playerText.size, names);
}

void FEDB_unload()
{
    release(loader.language);
    for (Image& i : loader.teamText)
        release(i);
    loader.current = Image{};
    release(loader.main);
    release(loader.playerText);
    FCLG_freeIndex();
    FCDB_free();
    loader.slot = -1;
}

void FEDB_setOption(uint32_t word)
{
    loader.option = word;
}

uint32_t FEDB_getOption()
{
    return loader.option;
}

int FEDB_currentSlot()
{
    return loader.slot;
}

int FEDB_languageLoads()
{
    return loader.languageLoads;
}

void FEDB_bindservices()
{
    DatabaseServices& s = dbservices;
    s.FCDB_init = FCDB_init;
    s.FCDB_clearEdits = FCDB_clearEdits;
    s.FCDB_reserveStats = FCDB_reserveStats;
    s.FCDB_clearStats = FCDB_clearStats;
    s.FCDB_attachImages = FCDB_attachImages;
    s.FCDB_attachError = FCDB_attachError;
    s.FCDB_free = FCDB_free;
    s.FCDB_freeStats = FCDB_freeStats;
    s.FCLG_strings = FCLG_STRINGS;
    s.FCLG_reserveIndex = FCLG_reserveIndex;
    s.FCLG_buildIndex = FCLG_buildIndex;
    s.FCLG_freeIndex = FCLG_freeIndex;
    s.FCLG_getString = FCLG_getString;
    // The service passes an untyped pointer, so its caller must give room for a whole TeamView,
    // 196 bytes, or null to test existence.
    s.FCDB_getTeam = [](void* view, int teamId) { return FCDB_getTeam((TeamView*)view, teamId); };
    s.TOURN_prepareCommandMatch = TOURN_commandFileMatch;
}
