// The kit tests' fixture: a data folder with small kit files from the
// generator's writers (entries whose colours name them), two teams of
// eleven in the match records, and a players container to dress.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "../../../tools/mkdata/mkkits.h"
#include "database/matchside.h"
#include "match/team.h"
#include "playerfixture.h"
#include "teamsfixture.h"
#include "scene/players/kits.h"
#include "scene/players/matchplayers.h"

namespace kittest {

using namespace playertest;

// A kit whose shirt colour tells its word.
inline mkkit::Kit kitOf(uint32_t word)
{
    const uint32_t c = 0xFF000000u | word;
    return mkkit::Kit{c, c, c, true};
}

// Head parts whose "%04d" shape n is 0xFF000000 | base + n (hair and
// beards only on their rows, transparent elsewhere).
inline std::vector<uint8_t> heads(int count, uint32_t base, int firstRow, int lastRow)
{
    std::vector<SheetShape> s;
    for (int n = 1; n <= count; ++n) {
        SheetShape sh = solid("", 0, 0, 32, 64, 0);
        char name[12];      // room for any int
        snprintf(name, sizeof name, "%04d", n);
        sh.name = name;
        sh.argb.assign(32 * 64, 0);
        for (int j = firstRow; j <= lastRow; ++j)
            for (int i = 0; i < 32; ++i)
                sh.argb[(size_t)j * 32 + i] = 0xFF000000u | (base + (uint32_t)n);
        s.push_back(sh);
    }
    return mksheet(s);
}

struct KitFixture : PlayerFixture, MatchTeams {
    std::string oldDir;
    std::unique_ptr<MatchPlayers> players = std::make_unique<MatchPlayers>();
    KitManager* kits = nullptr;

    void SetUp() override
    {
        PlayerFixture::SetUp();
        oldDir = std::filesystem::current_path().string();
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        install();
        // Colours 3 and 9 do not clash.
        teams[0] = kitTeam(11, 12, 13, 14, 3, 12);
        teams[1] = kitTeam(21, 22, 23, 24, 9, 16);
        memset(static_cast<void*>(players.get()), 0, sizeof(MatchPlayers));
    }
    void TearDown() override
    {
        if (kits)
            ARENA_delete(kits);
        restore();
        EXPECT_EQ(chdir(oldDir.c_str()), 0);
        PlayerFixture::TearDown();
    }
    void put(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::filesystem::path p = std::filesystem::path(dir.path) / "artingame/models/strips" / name;
        std::filesystem::create_directories(p.parent_path());
        testutil::writefile(p.string(), std::string(bytes.begin(), bytes.end()));
    }
    // Strip files for the words, one entry each, in their own files.
    void strips(std::initializer_list<uint32_t> words)
    {
        std::map<std::string, std::vector<std::pair<std::string, mkkit::Kit>>> files;
        for (uint32_t w : words)
            for (int p = 0; p < 5; ++p) {
                char path[160];
                KIT_stripPath(path, sizeof path, mkkit::PARTS[p], w);
                char entry[12];     // room for any word
                snprintf(entry, sizeof entry, "%03u", w);
                files[std::filesystem::path(path).filename().string() + "#" + std::to_string(p)].push_back(
                    {entry, kitOf(w)});
            }
        for (auto& [key, entries] : files) {
            const std::string name = key.substr(0, key.find('#'));
            const int part = std::stoi(key.substr(key.find('#') + 1));
            // KIT_stripPath gives the game's path; the file name follows the last '\'.
            put(name.substr(name.rfind('\\') + 1), mkkit::stripFile(part, entries));
        }
    }
    // Everything a build reads, for the default teams.
    void dataSet()
    {
        put("strip.fsh", mkkit::stripSheet());
        strips({11, 12, 13, 14, 21, 22, 23, 24});
        for (int p = 0; p < 5; ++p)
            put(std::string(mkkit::PARTS[p]) + "refeng.fsh",
                mkkit::stripFile(p, {{"ref1", kitOf(0x501)}, {"ref2", kitOf(0x502)}}));
        put("faces.fsh", heads(27, 0x1000, 0, 63));
        put("hair.fsh", heads(48, 0x2000, 0, 7));
        put("beards.fsh", heads(12, 0x3000, 56, 63));
        put("numbers.fsh", mkkit::numberFile(false));
        put("numberseng.fsh", mkkit::numberFile(true));
    }
    int build()
    {
        kits = new (ARENA_NEW) KitManager(players.get());
        kits->mode = 1;
        testing::internal::CaptureStderr();
        const int ok = kits->build();
        testing::internal::GetCapturedStderr();
        DTEX_uploadAll();   // as the world does: later refreshes reach the driver
        return ok;
    }
    // True when the bank's entry (0 "SRTF" .. 4 "SOCK") shows the word's strip.
    static bool shows(const TextureBank* b, int part, uint32_t word)
    {
        static const char* const ENTRIES[5] = {"SRTF", "SRTB", "SLEV", "SHRT", "SOCK"};
        char path[160], entry[12];
        KIT_stripPath(path, sizeof path, mkkit::PARTS[part], word);
        snprintf(entry, sizeof entry, "%03u", word);
        TextureBank* file = KIT_loadStrip(path);
        const int32_t at = b ? b->indexOf(ENTRIES[part]) : -1;
        const int32_t from = file ? file->indexOf(entry) : -1;
        return at >= 0 && from >= 0 && b->shapeAt(at) == file->shapeAt(from);
    }
    // A pixel of a face or number image.
    static uint32_t pixel(const void* image, int x, int y)
    {
        const WIND* w = static_cast<const WIND*>(image);
        uint32_t px;
        memcpy(&px, w->base + w->rowtable[y] + 4 * x, 4);
        return px;
    }
};

} // namespace kittest
