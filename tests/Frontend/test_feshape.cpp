// The shape cache, the team badges and the stop on a missing shape.
#include <climits>
#include <memory>

#include "Frontend/feobj.h"
#include "database/loadsave.h"
#include "fedraw.h"
#include "system/session.h"

using namespace fetest;

namespace {

// Packs the letters as they are written. Case survives, which the tests on lower-case codes depend
// on.
uint32_t code(const char* text)
{
    return FE_packCode(text);
}

std::string text(uint32_t c)
{
    // Room for the four characters of a code and the terminator.
    char s[5];
    FE_codeText(c, s);
    return s;
}

// A relative path, so the folder entered last decides which banks are found. The tests also append
// it to the sample data and temporary folders.
const char* const FSH = "artingame/fescreens/fsh/";

struct ShapeCache : FeDraw {};

TEST_F(ShapeCache, ABankLoadsOnceWhateverTheCaseOfItsCode)
{
    void* lower = FE_loadShapeFile(code("bbfl"));
    ASSERT_NE(lower, nullptr);
    // The same pointer for each spelling shows one shared bank rather than three copies; the slot
    // holds the upper-case form.
    EXPECT_EQ(FE_loadShapeFile(code("BBFL")), lower);
    EXPECT_EQ(FE_loadShapeFile(code("bBfL")), lower);
    EXPECT_EQ(FE_shapeCache.count, 1);
    EXPECT_EQ(FE_shapeCache.slots[0].code, code("BBFL"));
    EXPECT_EQ(FE_loadShapeFile(0), nullptr);
}

TEST_F(ShapeCache, ReleaseComparesTheStoredUpperCaseCode)
{
    ASSERT_NE(FE_loadShapeFile(code("bbfl")), nullptr);
    ASSERT_NE(FE_loadShapeFile(code("butt")), nullptr);
    // Loading folds the case of a code but releasing does not, so a caller has to release with
    // upper-case letters. An unknown code and 0 are ignored in the same way, and both banks stay.
    FE_releaseShapeFile(code("bbfl"));
    FE_releaseShapeFile(code("QQQQ"));
    FE_releaseShapeFile(0);
    EXPECT_EQ(FE_shapeCache.count, 2) << "a lower-case code finds nothing";
    FE_releaseShapeFile(code("BBFL"));
    EXPECT_EQ(FE_shapeCache.count, 1);
    // The slot is emptied in place and the other bank isn't moved down into it. The count is
    // therefore the number of banks held, not the index of the last one.
    EXPECT_EQ(FE_shapeCache.slots[0].bank, nullptr);
    // The freed slot is taken again first.
    ASSERT_NE(FE_loadShapeFile(code("cl01")), nullptr);
    EXPECT_EQ(FE_shapeCache.slots[0].code, code("CL01"));
    FE_releaseAllShapeFiles();
    EXPECT_EQ(FE_shapeCache.count, 0);
}

TEST_F(ShapeCache, AMissingBankGivesNoneAndLeavesTheCache)
{
    EXPECT_EQ(FE_loadShapeFile(code("zz99")), nullptr);
    EXPECT_EQ(FE_shapeCache.count, 0);
    // Codes that would reach out of the bank folder name no bank.
    testutil::TempDir dir;
    copyInto(dir, {std::string(FSH) + "NULL.fsh"});
    // Puts a real bank one folder above the bank folder, where "../x" would lead. Without this
    // file the load would fail anyway and the check would prove nothing.
    std::filesystem::copy_file(dir / (std::string(FSH) + "NULL.fsh"), dir / "artingame/fescreens/X.fsh");
    EXPECT_EQ(FE_loadShapeFile(code("../x")), nullptr);
    EXPECT_EQ(FE_loadShapeFile(code("..\\x")), nullptr);
    // A plain code still loads from the same folder, so the two refusals above come from the codes
    // and not from an unreadable folder.
    EXPECT_NE(FE_loadShapeFile(code("null")), nullptr);
    EXPECT_EQ(FE_shapeCache.count, 1);
    // A bank that can't be found is reported by the null pointer alone; it doesn't raise the stop
    // that a missing shape does.
    EXPECT_TRUE(bangs.empty());
}

TEST_F(ShapeCache, ThePreloadTakesTheFifteenSharedBanks)
{
    FE_preloadShapeFiles();
    EXPECT_EQ(FE_shapeCache.count, 15);
    // Pairs of a bank and a shape it must hold. Asking for the bank again just returns the cached
    // one; the count still being 15 at the end shows that each bank listed here came with the
    // preload.
    const char* const named[][2] = {{"butt", "BZ00"}, {"butt", "BZ01"}, {"cl01", "yw01"}, {"cl01", "wh01"},
                                    {"cl01", "ta02"}, {"cl01", "bk01"}, {"buan", "star"}, {"bbfl", "FILT"},
                                    {"bbfr", "FILT"}, {"ar01", "AT00"}, {"mous", "MOUS"}};
    for (const auto& n : named) {
        const SHAPEHDR* s = FE_locateshape(FE_loadShapeFile(code(n[0])), n[1]);
        ASSERT_NE(s, nullptr) << n[0] << " " << n[1];
        EXPECT_EQ(s->type, 0x7D) << "32-bit, for the blends";
    }
    const SHAPEHDR* star = FE_locateshape(FE_loadShapeFile(code("buan")), "star");
    EXPECT_EQ(star->width, 64);
    EXPECT_EQ(star->height, 64);
    EXPECT_EQ(FE_shapeCache.count, 15);
    EXPECT_TRUE(bangs.empty());
}

TEST_F(ShapeCache, A129thBankIsRefusedAndItsShapesStop)
{
    testutil::TempDir dir;
    const std::string bank = testutil::readfile(testutil::sampledata() + "/" + FSH + "NULL.fsh");
    // The bound is inclusive on purpose: it writes one bank more than there are slots, X000 to
    // X128, so the last load fails for want of a slot and not of a file.
    for (int i = 0; i <= FE_SHAPESLOTS; ++i) {
        char name[8];
        snprintf(name, sizeof name, "X%03d", i);
        testutil::writefile(dir / (FSH + std::string(name) + ".fsh"), bank);
    }
    enter(dir.path);
    for (int i = 0; i < FE_SHAPESLOTS; ++i) {
        char name[8];
        snprintf(name, sizeof name, "x%03d", i);
        ASSERT_NE(FE_loadShapeFile(code(name)), nullptr) << name;
    }
    // The refusal is only printed, so standard output is captured around this one call to see that
    // the message names the bank.
    testing::internal::CaptureStdout();
    void* none = FE_loadShapeFile(code("X128"));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(none, nullptr);
    EXPECT_NE(log.find("X128"), std::string::npos) << log;
    EXPECT_EQ(FE_shapeCache.count, FE_SHAPESLOTS);
    // A caller that ignores the refusal and passes the null on gets the stop here, with the name
    // of the shape it looked for.
    EXPECT_EQ(FE_locateshape(none, "NULL"), nullptr);
    ASSERT_EQ(bangs.size(), 1u);
    EXPECT_EQ(bangs[0], "NULL Shapefile Ptr in locateshape looking for shape NULL\n");
}

TEST_F(ShapeCache, AMissingShapeStopsWithTheBangBox)
{
    void* butt = FE_loadShapeFile(code("butt"));
    EXPECT_EQ(FE_locateshape(butt, "QQ12"), nullptr);
    ASSERT_EQ(bangs.size(), 1u);
    EXPECT_EQ(bangs[0], "Can't find shape QQ12\n");
    // Without the hook the stop really ends the program, with code 3. EXPECT_EXIT runs the call in
    // a child process, so the test itself goes on; the (.|\n)* in the pattern lets the match run
    // over several lines.
    FE_banghook = nullptr;
    EXPECT_EXIT(FE_locateshape(nullptr, "BZ00"), testing::ExitedWithCode(3),
                "BANG(.|\n)*NULL Shapefile Ptr in locateshape looking for shape BZ00");
}

// A bank whose directory points past the file, or whose pixels run past
// it: the shape draws nothing, and nothing stops.
TEST_F(ShapeCache, AShapeCutShortDrawsNothing)
{
    testutil::TempDir dir;
    std::string bank = testutil::readfile(testutil::sampledata() + "/" + FSH + "BUTT.fsh");
    // Sixteen bytes of header and three directory entries of eight make 40, so the entries BZ00 to
    // BZ02 used below lie inside the file.
    ASSERT_GE(bank.size(), 40u);
    // Entry 0 (BZ00) points past the end; entry 1 (BZ01) grows taller.
    const uint32_t past = (uint32_t)bank.size() + 64;
    // A directory entry is a four-byte name followed by a four-byte offset. Entry 0 starts at byte
    // 16, so its offset is at byte 20.
    memcpy(&bank[16 + 4], &past, 4);
    uint32_t at;
    memcpy(&at, &bank[16 + 8 + 4], 4);
    const uint16_t tall = 30000;
    // The height lies six bytes into a shape, after the width at four. At 30000 rows the pixels
    // would run far past the end of the file, although the shape itself starts inside it.
    memcpy(&bank[at + 6], &tall, 2);
    testutil::writefile(dir / (FSH + std::string("BUTT.fsh")), bank);
    enter(dir.path);
    void* b = FE_loadShapeFile(code("butt"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(FE_locateshape(b, "BZ00"), nullptr);
    EXPECT_EQ(FE_locateshape(b, "BZ01"), nullptr);
    // The damage is judged shape by shape: the third entry, left as it was, is still found in the
    // same bank.
    EXPECT_NE(FE_locateshape(b, "BZ02"), nullptr);
    EXPECT_TRUE(bangs.empty());
    // The null from the lookup goes straight into the blend, as a caller that doesn't check it
    // would do. The blend must return 0 and leave the picture black.
    EXPECT_EQ(IMG_blend(frontImage(), FE_locateshape(b, "BZ00"), 0, 0, 0), 0);
    EXPECT_EQ(changed(0xFF000000), 0);
}

TEST_F(ShapeCache, ABankThatIsNoShapeFileStopsNamingIt)
{
    testutil::TempDir dir;
    testutil::writefile(dir / (FSH + std::string("JUNK.fsh")), "not a shape bank at all");
    enter(dir.path);
    EXPECT_EQ(FE_loadShapeFile(code("junk")), nullptr);
    // Unlike a missing bank, which just gives null, a file that is there but can't be used raises
    // the stop. It takes no slot either.
    ASSERT_EQ(bangs.size(), 1u);
    EXPECT_NE(bangs[0].find("JUNK.fsh"), std::string::npos) << bangs[0];
    EXPECT_EQ(FE_shapeCache.count, 0);
}

TEST(BadgeCodes, TwoDigitsOfTheIdNeverMoreThanFourCharacters)
{
    // The number is taken modulo 100 so that prefix and digits fit a four-character code: 123
    // gives 23, and INT_MAX, 2147483647, gives 47. Team 0 has a code of its own instead of "BB00".
    const std::pair<int, const char*> cases[] = {{0, "BBLG"}, {7, "BB07"}, {20, "BB20"}, {84, "BB84"},
                                                 {123, "BB23"}, {INT_MAX, "BB47"}};
    for (const auto& [team, want] : cases)
        EXPECT_EQ(text(FE_badgeShapeCode(team)), want) << team;
}

// Two hidden objects, home and away, with the ids and shape name the badge code works on. They
// start hidden so that a visible one must have been shown by the call under test.
struct Badges : FeDraw {
    std::unique_ptr<FeObject> home = std::make_unique<FeObject>(), away = std::make_unique<FeObject>();
    void SetUp() override
    {
        FeDraw::SetUp();
        home->f.id = FEOBJ_id("BBG1");
        away->f.id = FEOBJ_id("BBG2");
        home->f.shape = away->f.shape = FEOBJ_id("BADG");
        home->flags = away->flags = FEOBJ_HIDDEN;
    }
    void TearDown() override
    {
        // One test sets the match flag, which hides badges; it is cleared here so the next test
        // isn't affected.
        sessionstate.inmatch = 0;
        FeDraw::TearDown();
    }
    static bool shown(const FeObject& o) { return !(o.flags & FEOBJ_HIDDEN); }
};

TEST_F(Badges, TheLeagueBadgeForTeamZeroAndNoneOutsideTheRanges)
{
    struct Case {
        int home, away;
        const char *homeBank, *awayBank;   // null: hidden
    };
    // The cases follow one another without a reset, so they also cover the changes between them:
    // home goes from shown at 7 to hidden at 21, stays hidden at -1 and comes back at 19.
    const Case cases[] = {
        {0, 25, "BBLG", nullptr}, {7, 20, "BB07", "BB20"}, {21, 1, nullptr, "BB01"},
        {-1, 3, nullptr, "BB03"}, {19, 0, "BB19", "BBLG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.home << " v " << c.away);
        FE_setTeamBadgeObjects(home.get(), away.get(), c.home, c.away);
        const std::pair<const FeObject*, const char*> objects[] = {{home.get(), c.homeBank}, {away.get(), c.awayBank}};
        for (const auto& [o, bank] : objects) {
            EXPECT_EQ(shown(*o), bank != nullptr);
            if (!bank)
                continue;
            EXPECT_EQ(text(o->f.shapeFile), bank);
            EXPECT_EQ(o->f.drawKind, 9);
            EXPECT_EQ(o->f.alpha, 255);
        }
    }
    // The numbers of the last case stay recorded, ready for a later refresh.
    EXPECT_EQ(FE_badges.team[0], 19);
    EXPECT_EQ(FE_badges.team[1], 0);
}

TEST_F(Badges, TheSameTeamIsNotLoadedAgain)
{
    FE_setTeamBadgeObjects(home.get(), away.get(), 7, 8);
    ASSERT_EQ(FE_shapeCache.count, 2);
    void* seven = FE_loadShapeFile(code("BB07"));
    // Clears the change marks left by the first call, so that a mark set by the second would be
    // noticed.
    home->changed = away->changed = 0;
    FE_setTeamBadgeObjects(home.get(), away.get(), 7, 8);
    EXPECT_EQ(FE_shapeCache.count, 2);
    EXPECT_EQ(FE_loadShapeFile(code("BB07")), seven);
    EXPECT_EQ(home->changed, 0u);
    // A new home team: its bank comes in, the old one goes.
    FE_setTeamBadgeObjects(home.get(), away.get(), 9, 8);
    // The slots go from BB07, BB08 to empty, BB08, BB09. The new bank is loaded while the old one
    // still holds slot 0, so a change of badge needs a spare slot for a moment.
    EXPECT_EQ(FE_shapeCache.count, 2);
    EXPECT_EQ(FE_shapeCache.slots[0].bank, nullptr);
    EXPECT_EQ(text(FE_shapeCache.slots[2].code), "BB09") << "loaded before the old bank went";
    EXPECT_EQ(home->changed, 1u);
}

TEST_F(Badges, ReducedEffectsAndMatchesShowNone)
{
    FE_graphics.reducedEffects = 1;
    FE_setTeamBadgeObjects(home.get(), away.get(), 3, 4);
    EXPECT_FALSE(shown(*home));
    EXPECT_FALSE(shown(*away));
    // The record says -1 and not 3, so the same teams asked for again further down count as new
    // and get loaded instead of being skipped as a repeat.
    EXPECT_EQ(FE_badges.team[0], -1);
    FE_graphics.reducedEffects = 0;
    FE_setTeamBadgeObjects(home.get(), away.get(), 3, 4);
    // Wipes the objects as if the screen had been built afresh. The refresh gets no team numbers
    // and has to bring back 3 and 4 from what the last set call recorded.
    home->flags = away->flags = FEOBJ_HIDDEN;
    home->f.shapeFile = away->f.shapeFile = 0;
    FE_refreshTeamBadgeObjects(home.get(), away.get());
    EXPECT_TRUE(shown(*home));
    EXPECT_EQ(text(home->f.shapeFile), "BB03");
    EXPECT_EQ(text(away->f.shapeFile), "BB04");
    sessionstate.inmatch = 1;
    FE_refreshTeamBadgeObjects(home.get(), away.get());
    EXPECT_FALSE(shown(*home));
    EXPECT_FALSE(shown(*away));
    // Only with both objects present.
    sessionstate.inmatch = 0;
    // Home is still hidden from the match case. With the away object missing, the refresh must not
    // show it, even though the match is over.
    FE_refreshTeamBadgeObjects(home.get(), nullptr);
    EXPECT_FALSE(shown(*home));
}

TEST_F(Badges, CustomTeamsShowTheBadgeTheirRecordNames)
{
    SaveImage* image = LOADSAVE_readSaveFile();
    ASSERT_NE(image, nullptr);
    // Record 0 belongs to team 81, record 1 to 82 and record 2 to 83. The first field picks a
    // badge counted from 81, so 2 gives 81 + 2 = 83 and 40 gives 121. With 65535 there, the second
    // field is used instead, here team 12.
    image->customTeams[0] = CustomTeamRecord{2, 12, {}};
    image->customTeams[1] = CustomTeamRecord{65535, 12, {}};
    image->customTeams[2] = CustomTeamRecord{40, 5, {}};
    EXPECT_EQ(FE_mapTeamId(80), 80);
    EXPECT_EQ(FE_mapTeamId(81), 83) << "another custom team's badge";
    EXPECT_EQ(FE_mapTeamId(82), 12) << "its base team's";
    // The teams are mapped once only. Team 81 shows badge 83, and that 83 isn't looked up again as
    // a team, which would lead to 121 and hide it.
    FE_setTeamBadgeObjects(home.get(), away.get(), 81, 83);
    EXPECT_EQ(text(home->f.shapeFile), "BB83");
    EXPECT_FALSE(shown(*away)) << "badge 121 is no badge";
    LOADSAVE_freeImage();
}

TEST_F(Badges, ANamedBadgeTakesTheShapeBadg)
{
    // At most two letters of the prefix are used, then the number without its sign modulo 100 as
    // two digits: -7 gives "07" and 123 gives "23". A one-letter prefix makes a three-character
    // code.
    const std::tuple<int, const char*, const char*> cases[] = {
        {12, "MB", "MB12"}, {5, "BBxx", "BB05"}, {123, "MB", "MB23"}, {-7, "MB", "MB07"}, {3, "M", "M03"}};
    for (const auto& [number, prefix, want] : cases) {
        FE_setBadgeShape(number, home.get(), prefix);
        EXPECT_EQ(text(home->f.shapeFile), want);
        EXPECT_EQ(home->f.shape, FEOBJ_id("BADG"));
    }
}

TEST_F(Badges, TheBackdropCopyRunsForANewBankOnly)
{
    static std::vector<uint32_t> copied;
    copied.clear();
    FE_backdropCopier = [](uint32_t c) { copied.push_back(c); };
    FE_setBackdropFile(code("BK01"));
    FE_setBackdropFile(code("BK01"));
    FE_setBackdropFile(code("BK02"));
    // With no copier set, the call must still record the new backdrop, and nothing is added to the
    // list.
    FE_backdropCopier = nullptr;
    FE_setBackdropFile(code("BK03"));
    EXPECT_EQ(copied, (std::vector<uint32_t>{code("BK01"), code("BK02")}));
    EXPECT_EQ(FE_badges.backdrop, code("BK03"));
}

// A 32-bit shape of one colour in caller memory.
std::vector<uint8_t> solid(int w, int h, uint32_t argb, uint8_t type = 0x7D)
{
    // A header of 16 bytes, with the type in byte 0, the width at 4 and the height at 6, then four
    // bytes a pixel. The size is worked out in size_t to keep the product from overflowing an int.
    std::vector<uint8_t> s(16 + (size_t)w * h * 4, 0);
    s[0] = type;
    const uint16_t wh[2] = {(uint16_t)w, (uint16_t)h};
    memcpy(&s[4], wh, 4);
    for (int i = 0; i < w * h; ++i)
        memcpy(&s[16 + 4 * (size_t)i], &argb, 4);
    return s;
}

const SHAPEHDR* hdr(const std::vector<uint8_t>& s)
{
    // Only a view into the vector, which has to outlive the pointer. A temporary passed straight
    // into a call is enough, as it lives until the end of that full expression.
    return reinterpret_cast<const SHAPEHDR*>(s.data());
}

TEST_F(Badges, TheMaskedBlendWeighsShapeAlphaByTheMask)
{
    clear(0xFF204060);
    const auto shape = solid(8, 8, 0xFFF0C080), half = solid(8, 8, 0x80808080), full = solid(4, 8, 0xFFFFFFFF);
    ASSERT_EQ(FE_blendShapeMasked(frontImage(), hdr(shape), 10, 10, hdr(full)), 1);
    // weight 255 x 255 / 512 = 127: (s x 127 + d x 128) / 256.
    EXPECT_EQ(px(10, 10), 0xFF000000u | (0xF0 * 127 + 0x20 * 128) / 256 << 16 | (0xC0 * 127 + 0x40 * 128) / 256 << 8 |
                              (0x80 * 127 + 0x60 * 128) / 256);
    // The mask is 4 wide and the shape 8, so only columns 10 to 13 are blended.
    EXPECT_EQ(px(14, 10), 0xFF204060u) << "past the mask's width";
    clear(0xFF204060);
    FE_blendShapeMasked(frontImage(), hdr(shape), 0, 0, hdr(half));
    // 255 * 128 / 512 is cut down to 63, which leaves 192 for the background: (240 * 63 + 32 *
    // 192) / 256 = 83. The mask's own grey plays no part.
    EXPECT_EQ(px(0, 0) >> 16 & 0xFF, (0xF0u * 63 + 0x20 * 192) / 256) << "weight 255 x 128 / 512 = 63";
    // Clipped to the clip rectangle; 8-bit pictures are refused.
    clear(0xFF204060);
    // The right edge of the clip is exclusive: with 12, column 11 is still drawn and column 12 is
    // not.
    frontImage()->maxx = 12;
    FE_blendShapeMasked(frontImage(), hdr(shape), 10, 10, hdr(full));
    EXPECT_NE(px(11, 10), 0xFF204060u);
    EXPECT_EQ(px(12, 10), 0xFF204060u);
    frontImage()->maxx = FE_WIDTH;
    EXPECT_EQ(FE_blendShapeMasked(frontImage(), hdr(solid(8, 8, 0, 0x7B)), 0, 0, hdr(full)), 0);
}

// Every pair of shape and mask alpha, over colours and backgrounds that
// differ pixel by pixel, rows whose width leaves pixels over after the
// groups of four: each pixel as one mixed on its own, (s * w + d * (255 -
// w)) / 256 a channel with w = shape alpha x mask alpha / 512, the
// destination's alpha kept, a weight of 0 leaving the pixel as it was.
TEST_F(Badges, EveryShapeAndMaskAlphaMixesAsOnePixelOnItsOwn)
{
    // 259 is 64 groups of four and three pixels over, so each row also goes through whatever
    // handles the remainder.
    const int w = 259, h = 256;
    auto shape = solid(w, h, 0), mask = solid(w, h, 0);
    uint32_t seed = 99;
    // A fixed seed makes the same numbers on every run, so a failure can be repeated. The product
    // wraps round, which is well defined for unsigned values.
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u, seed >> 4; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t sp = (uint32_t)(x & 0xFF) << 24 | (next() & 0xFFFFFF), mp = (uint32_t)y << 24 | next();
            memcpy(&shape[16 + 4 * ((size_t)y * w + x)], &sp, 4);
            memcpy(&mask[16 + 4 * ((size_t)y * w + x)], &mp, 4);
        }
    clear(0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w + 8; ++x)
            px(x, y) = next() ^ (uint32_t)y << 28;
    std::vector<uint32_t> before;
    // The whole rows are copied before the blend, because the expected values need the background
    // that the blend is about to overwrite.
    for (int y = 0; y < h; ++y)
        before.insert(before.end(), row(y), row(y) + FE_WIDTH);
    // Drawn from column 1, so that an untouched pixel lies on either side, at columns 0 and w + 1.
    // Both are compared at the end to catch a write outside the shape.
    ASSERT_EQ(FE_blendShapeMasked(frontImage(), hdr(shape), 1, 0, hdr(mask)), 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t sp, mp;
            memcpy(&sp, &shape[16 + 4 * ((size_t)y * w + x)], 4);
            memcpy(&mp, &mask[16 + 4 * ((size_t)y * w + x)], 4);
            // The + 1 makes up for the column the shape was drawn at. The weight is at most 255 *
            // 255 / 512 = 127, so 255 - weight can't go below zero.
            const uint32_t d = before[(size_t)y * FE_WIDTH + x + 1], weight = (sp >> 24) * (mp >> 24) / 512;
            uint32_t want = d & 0xFF000000u;
            for (int sh = 0; sh <= 16; sh += 8)
                want |= ((sp >> sh & 0xFF) * weight + (d >> sh & 0xFF) * (255 - weight)) / 256 << sh;
            // Weight 0 needs its own case: the formula would still give d * 255 / 256 and darken
            // the pixel, 200 becoming 199, where the blend must leave it alone.
            ASSERT_EQ(px(x + 1, y), weight ? want : d) << "shape alpha " << (x & 0xFF) << " mask alpha " << y;
        }
    EXPECT_EQ(px(0, 7), before[7 * FE_WIDTH]);
    EXPECT_EQ(px(w + 1, 7), before[7 * FE_WIDTH + w + 1]);
}

// BBG1 fades through BBFL (out to the left), BBG2 through BBFR.
TEST_F(Badges, EachBackdropFadesTowardsItsOwnEdge)
{
    // The same team on both sides and the same position below, so any difference between the two
    // pictures comes from the filter alone.
    FE_setTeamBadgeObjects(home.get(), away.get(), 4, 4);
    home->f.x = away->f.x = 100;
    home->f.y = away->f.y = 100;
    FE_drawFilteredShape(home.get());
    const std::vector<uint32_t> left = pixels();
    // Back to black before the second object, or the first picture would show through in it.
    clear(0xFF000000);
    FE_drawFilteredShape(away.get());
    const std::vector<uint32_t> right = pixels();
    // How far a pixel moved from black.
    auto lit = [](const std::vector<uint32_t>& p, int x) {
        // Row 216 is 116 rows below the top of the badge. The three channels are added up, so
        // untouched black counts as 0.
        const uint32_t c = p[(size_t)(100 + 116) * FE_WIDTH + (size_t)x];
        return (c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF);
    };
    // Columns 120 and 280 lie 20 and 180 pixels into the badge. Near its left edge the home badge
    // must be the fainter, further right the away badge.
    EXPECT_LT(lit(left, 120), lit(right, 120));
    EXPECT_GT(lit(left, 280), lit(right, 280));
    // Keeps the comparison honest: the home picture must hold something at this point and not
    // merely exceed an empty one.
    EXPECT_GT(lit(left, 280), 0u);
    EXPECT_TRUE(bangs.empty());
}

} // namespace
