// The statistics pages' portraits on the sample head bank and kit files:
// the layers an appearance picks, the kit file a team loads, composing
// one slot at a time, layers and kits that are not there, and draw kind 7.
#include <filesystem>

#include "Frontend/feobj.h"
#include "Frontend/fplayer.h"
#include "fedraw.h"

using namespace fetest;

namespace {

namespace fs = std::filesystem;

// Checks the portraits by composing the same picture a second way and comparing pixels. An
// appearance gives face, hair and beard indices, the team gives a kit file, and setting a player
// blends those layers into the slot's image, which drawing then puts at the bound object's
// position. The fixture creates two slots, binds an object to each and sets their teams before a
// player is given. Tests with a folder of their own fill it before creating the portraits, because
// the head bank and kits are loaded from there.
PlayerView looks(int f, int t, int colour, int hair, int beard, int beardColour)
{
    PlayerView v{};
    v.id = 401;
    v.c1 = (uint8_t)f, v.c3 = (uint8_t)t, v.c4 = (uint8_t)colour, v.c5 = (uint8_t)hair;
    v.c6 = (uint8_t)beard, v.c7 = (uint8_t)beardColour;
    // An outfield position; the goalkeeper test sets 0 instead.
    v.position = 5;
    return v;
}

TeamView team(int id)
{
    TeamView t{};
    t.id = (uint16_t)id;
    t.isClub = 1;
    return t;
}

struct Portraits : FeDraw {
    FeObject objects[2]{};
    void SetUp() override
    {
        FeDraw::SetUp();
        // Names are four bytes without a terminator, so they are copied straight into the id.
        memcpy(&objects[0].f.id, "TN00", 4);
        memcpy(&objects[1].f.id, "TN01", 4);
        // The place where the drawing test looks for slot 1's pixels.
        objects[1].f.x = 300, objects[1].f.y = 200;
    }
    void TearDown() override
    {
        // The portraits go before the base fixture takes down what they were made on.
        FPLAYER_destroy();
        FeDraw::TearDown();
    }
    // Two portraits bound to the objects, both teams set.
    void make(int home = 4, int away = 9)
    {
        // The slots must exist before objects and teams can be given to them. Slot 0 gets the home
        // team and slot 1 the away team.
        ASSERT_EQ(FPLAYER_create(2), 1);
        for (int s = 0; s < 2; s++) {
            FPLAYER_bindObject(&objects[s], s);
            const TeamView t = team(s ? away : home);
            FPLAYER_setTeam(&t, s);
        }
    }
    // The portrait composed by hand from the named layers.
    static std::vector<uint32_t> byhand(const std::vector<std::pair<const void*, const char*>>& layers)
    {
        Image32 im = IMG_create(FPLAYER_WIDTH, FPLAYER_HEIGHT);
        // Clears to transparent black, so pixels that no layer covers compare equal to the
        // composed portrait's. Rows are found through the row table, not by multiplying a pitch.
        for (int y = 0; y < im->height; y++)
            memset(im->base + im->rowtable[y], 0, (size_t)im->width * 4);
        for (const auto& [bank, name] : layers) {
            const SHAPEHDR* s = findshape(bank, name);
            int32_t x = 0, y = 0;
            // A shape carries its own offset within the portrait. The layers are blended in list
            // order, so later ones cover earlier ones.
            shapegetposition(s, &x, &y);
            IMG_blend(im, s, x, y, 0);
        }
        std::vector<uint32_t> out = image(im);
        IMG_free(im);
        return out;
    }
    // Packs the rows without gaps, which lets a pixel be found at y * FPLAYER_WIDTH + x and whole
    // images be compared as vectors.
    static std::vector<uint32_t> image(Image32 im)
    {
        std::vector<uint32_t> out;
        for (int y = 0; y < im->height; y++) {
            const uint32_t* r = reinterpret_cast<const uint32_t*>(im->base + im->rowtable[y]);
            out.insert(out.end(), r, r + im->width);
        }
        return out;
    }
};

TEST(PortraitLayers, TheAppearanceBytesPickFaceHairAndBeard)
{
    // The face index is 3 * type + tone - 1: tone 3 and type 5 give 15 + 2 = 17. Ordinary hair and
    // beards count four colours to a style: hair 7 in colour 1 is 28 + 1 = 29, and beard 2 in
    // colour 2 is 8 + 2 = 10. The later rows hold the styles that are remapped or draw nothing,
    // such as hair 9 in colour 1, which is 4 * 8 + 1 = 33.
    struct Case {
        int f, t, colour, hair, beard, beardColour;
        int face, hairIndex, beardIndex;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 0},        // f 0 is the first tone
        {1, 0, 2, 1, 1, 3, 0, 6, 7},        // f 1 the same face as f 0
        {3, 5, 1, 7, 2, 2, 17, 29, 10},
        {2, 6, 0, 0, 0, 0, 7, 0, 0},        // face type 6 draws type 2
        {1, 7, 0, 0, 0, 0, 18, 0, 0},       // 7 and 8 one less
        {3, 8, 0, 0, 0, 0, 23, 0, 0},
        {0, 0, 3, 8, 4, 2, 0, 27, 2},       // hair 8: colour + 24; beard 4: its colour
        {0, 0, 1, 9, 5, 1, 0, 33, 5},       // hair 9 as 8; beard 5: colour + 4
        {0, 0, 2, 11, 0, 0, 0, 42, 0},
        {0, 0, 1, 12, 3, 1, 0, -1, -1},     // hair 12 and beard 3: none
        {0, 0, 1, 13, 6, 1, 0, -1, -1},
    };
    for (const Case& c : cases) {
        const PlayerView v = looks(c.f, c.t, c.colour, c.hair, c.beard, c.beardColour);
        EXPECT_EQ(FPLAYER_faceIndex(&v), c.face) << c.f << " " << c.t;
        EXPECT_EQ(FPLAYER_hairIndex(&v), c.hairIndex) << c.hair;
        EXPECT_EQ(FPLAYER_beardIndex(&v), c.beardIndex) << c.beard;
    }
}

TEST(PortraitLayers, KitFilesByTheTeamTable)
{
    EXPECT_EQ(FPLAYER_kitNumber(4), 4);
    EXPECT_EQ(FPLAYER_kitNumber(68), 68);
    // 80 counts as unknown although the plain kit's own file is 0080: the number is that of a kit,
    // not of a team.
    for (int unknown : {0, 69, 80, -3})
        EXPECT_EQ(FPLAYER_kitNumber(unknown), FPLAYER_PLAINKIT) << unknown;
}

TEST_F(Portraits, EachSlotIsComposedFromItsLayersAndOnlyWhenItsPlayerChanges)
{
    make();
    FPLAYER_Player_t* a = FPLAYER_portrait(0);
    FPLAYER_Player_t* b = FPLAYER_portrait(1);
    // The pointers are followed below, so the test stops here if a bank or image is missing.
    ASSERT_TRUE(a && b && a->image && a->kitBank && b->kitBank);
    EXPECT_EQ(a->image->width, FPLAYER_WIDTH);
    EXPECT_EQ(a->image->height, FPLAYER_HEIGHT);
    EXPECT_EQ(objects[0].f.drawKind, FPLAYER_DRAWKIND);
    const PlayerView home = looks(2, 3, 1, 5, 1, 2), away = looks(1, 7, 3, 2, 6, 0);
    // The last argument picks the kit: 0 the home one, 1 the away one.
    FPLAYER_setPlayer(0, &home, 0);
    FPLAYER_setPlayer(1, &away, 1);
    // The counter goes up by one for each composition, so it shows which slot did work.
    EXPECT_EQ(a->composed, 1u);
    EXPECT_EQ(b->composed, 1u);
    // Slot 1 changes: slot 0 is left as it was.
    const std::vector<uint32_t> before = image(a->image);
    // Both slots now have the same looks, so their images can differ only by kit.
    FPLAYER_setPlayer(1, &home, 1);
    EXPECT_EQ(a->composed, 1u);
    EXPECT_EQ(b->composed, 2u);
    EXPECT_EQ(image(a->image), before);
    // The layers: background, face, beard, hair, then the outfield home kit.
    const void* head = FPLAYER_data->headBank;
    // Layer names count from 1, one above the index: face 3 * 3 + 1 = 10 is "FA11", beard 4 + 2 =
    // 6 is "BE07", hair 4 * 5 + 1 = 21 is "HA22".
    EXPECT_EQ(image(a->image),
              byhand({{head, "BA01"}, {head, "FA11"}, {head, "BE07"}, {head, "HA22"}, {a->kitBank, "plhm"}}));
    // Slot 1 with the away kit; a different face and kit from slot 0.
    EXPECT_EQ(image(b->image),
              byhand({{head, "BA01"}, {head, "FA11"}, {head, "BE07"}, {head, "HA22"}, {b->kitBank, "plaw"}}));
    FPLAYER_setPlayer(1, &away, 1);
    EXPECT_NE(image(b->image), image(a->image));
}

TEST_F(Portraits, NoHairNoBeardAndLayersPastTheBankDrawNothing)
{
    make();
    FPLAYER_Player_t* a = FPLAYER_portrait(0);
    const void* head = FPLAYER_data->headBank;
    // Hair 12, beard 3: the head without them.
    PlayerView bare = looks(1, 0, 2, 12, 3, 1);
    FPLAYER_setPlayer(0, &bare, 0);
    EXPECT_EQ(a->hair, -1);
    EXPECT_EQ(a->beard, -1);
    EXPECT_EQ(image(a->image), byhand({{head, "BA01"}, {head, "FA01"}, {a->kitBank, "plhm"}}));
    // Indices the bank does not hold draw no layer.
    PlayerView strange = looks(200, 200, 200, 200, 200, 200);
    FPLAYER_setPlayer(0, &strange, 0);
    // An index above 98 would need a layer number of 100 or more, which the names' two digits
    // cannot hold.
    EXPECT_GT(a->face, 98);
    EXPECT_EQ(image(a->image), byhand({{head, "BA01"}, {a->kitBank, "plhm"}}));
}

TEST_F(Portraits, AGoalkeeperWearsTheKeepersKit)
{
    make();
    FPLAYER_Player_t* a = FPLAYER_portrait(0);
    PlayerView keeper = looks(1, 0, 0, 0, 3, 0);
    // Position 0 makes the player a goalkeeper, which changes the kit shape from "pl" to "gk"; the
    // 1 below still picks the away version.
    keeper.position = 0;
    FPLAYER_setPlayer(0, &keeper, 1);
    EXPECT_EQ(a->keeper, 1);
    const void* head = FPLAYER_data->headBank;
    EXPECT_EQ(image(a->image), byhand({{head, "BA01"}, {head, "FA01"}, {head, "HA01"}, {a->kitBank, "gkaw"}}));
}

TEST_F(Portraits, AnUnknownTeamWearsThePlainKitAndAMissingKitFileLeavesTheKitOff)
{
    testutil::TempDir dir;
    const std::string folder = "artingame/fescreens/fsh/fplayer2d/";
    // Team 75 is not in the table and falls back to 0080, which is copied. Team 9 is in the table,
    // but its 0009 is left out, so that slot has no kit bank.
    copyInto(dir, {folder + "HEAD.fsh", folder + "0080.fsh", folder + "0004.fsh"});
    make(75, 9);
    FPLAYER_Player_t* a = FPLAYER_portrait(0);
    FPLAYER_Player_t* b = FPLAYER_portrait(1);
    ASSERT_NE(a->kitBank, nullptr) << "team 75 loads 0080";
    EXPECT_EQ(b->kitBank, nullptr) << "0009.fsh is not there";
    const PlayerView p = looks(1, 0, 0, 12, 3, 0);
    // The same player in both slots leaves the kit layer as the one difference.
    FPLAYER_setPlayer(0, &p, 0);
    FPLAYER_setPlayer(1, &p, 0);
    const void* head = FPLAYER_data->headBank;
    EXPECT_EQ(image(a->image), byhand({{head, "BA01"}, {head, "FA01"}, {a->kitBank, "plhm"}}));
    EXPECT_EQ(image(b->image), byhand({{head, "BA01"}, {head, "FA01"}}));
}

TEST_F(Portraits, WithoutAHeadBankThereAreNoPortraits)
{
    testutil::TempDir dir;
    // A kit alone is not enough: creation returns 0, leaves no shared data, and the calls below
    // must then do nothing, even with a null player.
    copyInto(dir, {"artingame/fescreens/fsh/fplayer2d/0004.fsh"});
    EXPECT_EQ(FPLAYER_create(2), 0);
    EXPECT_EQ(FPLAYER_data, nullptr);
    FPLAYER_setPlayer(0, nullptr, 0);
    FPLAYER_draw(&objects[0]);
    EXPECT_EQ(changed(0xFF000000), 0);
}

TEST_F(Portraits, DrawKindSevenBlendsTheBoundPortraitAtTheObject)
{
    make();
    const PlayerView p = looks(2, 3, 1, 5, 1, 2);
    FPLAYER_setPlayer(1, &p, 1);
    FeObject other{};
    memcpy(&other.f.id, "TN07", 4);
    FPLAYER_draw(&other);
    EXPECT_EQ(changed(0xFF000000), 0) << "an object without a portrait draws nothing";
    FPLAYER_draw(&objects[1]);
    const std::vector<uint32_t> portrait = image(FPLAYER_portrait(1)->image);
    // Samples every seventh row and fifth column, which is enough to catch a portrait drawn at the
    // wrong place.
    for (int y = 0; y < FPLAYER_HEIGHT; y += 7)
        for (int x = 0; x < FPLAYER_WIDTH; x += 5)
            if ((portrait[(size_t)y * FPLAYER_WIDTH + (size_t)x] >> 24) == 255) {
                EXPECT_EQ(px(300 + x, 200 + y) & 0xFFFFFF, portrait[(size_t)y * FPLAYER_WIDTH + (size_t)x] & 0xFFFFFF)
                    << x << "," << y;
            }
    // The pixel just left of the object is still the black background.
    EXPECT_EQ(px(299, 200), 0xFF000000u);
}

} // namespace
