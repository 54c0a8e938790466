// The save file and its imports: any bytes as "save\savefile.bin" and as
// "import\savefile.bin".  A file of the right size gets its CRC recomputed
// so the field checks behind it are reached.  The image is read, the edits
// restored, and every used season and custom cup slot rebuilt and played
// for its first turns (so that thousands of inputs run a minute).
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Frontend/festate.h"
#include "database/loadsave.h"
#include "database/season.h"
#include "fuzzclubs.h"
#include "fuzzquarantine.h"
#include "fuzztemp.h"
#include "platform/msgbox.h"

namespace {

void put(const char* rel, const uint8_t* data, size_t size)
{
    std::filesystem::create_directories(std::filesystem::path(rel).parent_path());
    fuzzrewrite(rel, data, size);
}

void playslots()
{
    fuzzclubs::play(FE_getCompetitionSlot(0), 4);
    fuzzclubs::play(FE_getCompetitionSlot(1), 4);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    static std::string folder;
    if (!ready) {
        folder = fuzztempdir("fuzz_save_image");
        if (folder.empty())
            abort();
        fuzzclubs::setup();
        plat::msgbox_quiet(true);
        ready = true;
    }
    // The game folder is the working folder, for this input only (the
    // fuzzer's own paths may be relative).
    char back[4096];
    if (!getcwd(back, sizeof back) || chdir(folder.c_str()) != 0)
        abort();
    std::vector<uint8_t> bytes(data, data + size);
    if (size == SAVE_SIZE) {
        auto* img = (SaveImage*)bytes.data();
        uint32_t crc = LOADSAVE_checksum(img);
        memcpy(bytes.data() + offsetof(SaveImage, crc), &crc, sizeof crc);
    }
    put("save/savefile.bin", bytes.data(), bytes.size());
    put("import/savefile.bin", bytes.data(), bytes.size());

    SaveImage* copy = LOADSAVE_readImportFile();
    LOADSAVE_freeCopy(copy);

    LOADSAVE_freeImage();
    FCDB_clearEdits();
    FCDB_clearStats();
    memset(&tournstate, 0, sizeof tournstate);
    SEASON_restoreEdits();
    SaveImage* img = LOADSAVE_getImage();
    if (img) {
        for (int slot = 0; slot < 2; slot++) {
            if (img->seasons[slot].inUse && LOADSAVE_restoreSeason(slot, 1))
                playslots();
            SEASON_free();
            if (img->cups[slot].inUse && LOADSAVE_restoreCustomCup(slot))
                playslots();
            SEASON_free();
        }
    }
    LOADSAVE_freeImage();
    plat::msgbox_reset();
    if (chdir(back) != 0)
        abort();
    return 0;
}
