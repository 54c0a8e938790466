// Scene files and groups: registration's checks and answers, the load
// fix-ups as offsets, the group lists and unregistering.
#include <cstddef>

#include "scenefixture.h"

namespace {

using namespace scenetest;

using Files = SceneTest;

// An id is the group number times 16 plus a variant number, so 64 is a list file of group 4 and 67
// is variant 3 of the same group. List files fill slots from 1 up; a variant file goes to slot 0.
TEST_F(Files, AFullListRefusesTheFortyFifthButStillTakesAVariant)
{
    MkScene s = smallscene(64);
    // The count starts at 1 because slot 0 is counted even when it is empty, so 44 list files
    // bring it to 45.
    for (int i = 0; i < 44; ++i)
        ASSERT_EQ(add(s), 2) << i;
    EXPECT_EQ(scenegroups[4].count, 45);
    EXPECT_EQ(add(s), -2);
    // The variant is accepted although the list is full, and the count stays at 45 because slot 0
    // was already part of it.
    EXPECT_EQ(add(s, 64 + 3), 2);
    EXPECT_EQ(scenegroups[4].slots[0].header, last());
    EXPECT_EQ(scenegroups[4].count, 45);
}

TEST_F(Files, UnregisteringTheOnlyListFileLeavesTheCountAtOne)
{
    ASSERT_EQ(add(smallscene(48)), 2);
    SceneHeader* only = last();
    EXPECT_EQ(scenegroups[3].count, 2);
    // With -1 as the id the group and slot are taken from the file itself. Removal answers 1, and
    // a repeat for a file that is no longer listed answers -1.
    EXPECT_EQ(SCENE_unregister(-1, only, images.back()->size), 1);
    EXPECT_EQ(scenegroups[3].count, 1);
    EXPECT_EQ(scenegroups[3].slots[1].header, nullptr);
    EXPECT_EQ(SCENE_unregister(-1, only, images.back()->size), -1);
}

TEST_F(Files, UnregisteringMovesTheLaterFilesDown)
{
    SceneHeader* h[3];
    for (SceneHeader*& p : h) {
        ASSERT_EQ(add(smallscene(48)), 2);
        p = last();
    }
    // Taking out slot 1 must close the gap: the count drops from 4 to 3, h[1] and h[2] move to
    // slots 1 and 2, and the freed slot 3 is cleared.
    EXPECT_EQ(SCENE_unregister(-1, h[0], images[0]->size), 1);
    EXPECT_EQ(scenegroups[3].count, 3);
    EXPECT_EQ(scenegroups[3].slots[1].header, h[1]);
    EXPECT_EQ(scenegroups[3].slots[2].header, h[2]);
    EXPECT_EQ(scenegroups[3].slots[3].header, nullptr);
    // A variant file comes out of the variant slot only.
    ASSERT_EQ(add(smallscene(48 + 1)), 2);
    // Id 50 names variant 2, so the search looks at slot 0. h[1] sits in the list and is not
    // found, which leaves it registered.
    EXPECT_EQ(SCENE_unregister(48 + 2, h[1], images[1]->size), -1);
    EXPECT_EQ(SCENE_unregister(-1, last(), images.back()->size), 1);
    EXPECT_EQ(scenegroups[3].slots[0].header, nullptr);
    EXPECT_EQ(SCENE_unregister(-1, nullptr, 100), -3);
}

// Group 0 keeps its variant slot like the others: a list file of the group
// goes to the list, where unregistering looks, and never takes the place of
// the group's variant file.  Bits above the group number do not count.
TEST_F(Files, AGroupZeroListFileComesBackOutOfTheList)
{
    // 0x2000 has its low four bits clear and nothing in the group number's bits, so it must behave
    // exactly as id 0 does.
    for (uint32_t id : {0u, 0x2000u}) {
        SCOPED_TRACE(id);
        SCENE_init();
        ASSERT_EQ(add(smallscene(5)), 2);
        SceneHeader* variant = last();
        ASSERT_EQ(add(smallscene(id)), 2);
        SceneHeader* listed = last();
        EXPECT_EQ(scenegroups[0].slots[0].header, variant);
        EXPECT_EQ(scenegroups[0].slots[1].header, listed);
        EXPECT_EQ(scenegroups[0].count, 2);
        EXPECT_EQ(SCENE_unregister(-1, listed, images.back()->size), 1);
        EXPECT_EQ(scenegroups[0].count, 1);
        // The images of the first pass stay in the vector during the second, so the variant's size
        // is found by counting back from the end.
        EXPECT_EQ(SCENE_unregister(-1, variant, images[images.size() - 2]->size), 1);
        for (const SceneFile& f : scenegroups[0].slots)
            EXPECT_EQ(f.header, nullptr);
    }
}

TEST_F(Files, BrokenFilesAnswerMinusThree)
{
    // A case spoils one thing in an otherwise valid file. For the last one the bytes 0x30 and 0x01
    // read as the little-endian id 0x130, which is 304 or 19 * 16, one group past the highest.
    struct Case {
        const char* what;
        void (*spoil)(std::vector<uint8_t>& b);
    } cases[] = {
        {"wrong tag", [](std::vector<uint8_t>& b) { b[12] = 0x43; }},
        {"truncated body", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }},
        {"header only", [](std::vector<uint8_t>& b) { b.resize(40); }},
        {"events do not add up", [](std::vector<uint8_t>& b) { b[offsetof(SceneHeader, directorEvents)]--; }},
        {"negative count", [](std::vector<uint8_t>& b) { b[offsetof(SceneHeader, nameCount) + 1] = 0x80; }},
        {"no camera track", [](std::vector<uint8_t>& b) { b[offsetof(SceneHeader, cameraTracks)] = 0; }},
        {"three team blocks", [](std::vector<uint8_t>& b) { b[offsetof(SceneHeader, teamBlocks)] = 3; }},
        {"group 19", [](std::vector<uint8_t>& b) { b[0] = 0x30; b[1] = 0x01; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bytes are built afresh for each case, so one case's damage cannot cause the next
        // one's refusal.
        std::vector<uint8_t> bytes = mkscene_file(smallscene());
        c.spoil(bytes);
        Image image(bytes);
        EXPECT_EQ(SCENE_register(-1, image.data(), image.size), -3);
    }
    // The team blocks' tracks must add up to the actor tracks.
    MkScene s = smallscene();
    std::vector<uint8_t> bytes = mkscene_file(s);
    // The file ends with the referee and ball tracks, 12 bytes each, and the single 8 byte team
    // block lies just before them. Setting its track count to 1 contradicts the two actor tracks
    // in the file.
    size_t block = bytes.size() - 24 - 8;
    bytes[block + 1] = 1;
    Image image(bytes);
    EXPECT_EQ(SCENE_register(-1, image.data(), image.size), -3);
    // An id given from outside above group 18, a misaligned or missing file.
    Image good(mkscene_file(s));
    EXPECT_EQ(SCENE_register(19 << 4, good.data(), good.size), -3);
    // The size shrinks by the same 2 bytes, so the range stays inside the buffer while the start
    // is off alignment.
    EXPECT_EQ(SCENE_register(-1, reinterpret_cast<uint8_t*>(good.data()) + 2, good.size - 2), -3);
    EXPECT_EQ(SCENE_register(-1, nullptr, good.size), -3);
    // The same image is accepted at last, which shows that the three refusals above came from the
    // arguments and not from the bytes.
    EXPECT_EQ(SCENE_register(-1, good.data(), good.size), 2);
}

TEST_F(Files, RegistrationFillsOffsetsFromTheHeader)
{
    MkScene s = smallscene();
    // A second block with one track makes the block offsets and the running track offsets differ
    // from their starting values.
    s.blocks.push_back({4, {{0, {mkscene_motion(0, M_STAND, 0)}}}});
    ASSERT_EQ(add(s), 2);
    SceneHeader* h = last();
    SceneFile f{h, (uint32_t)images.back()->size};
    // 3 names, 2 director + 5 camera + 1 + 2 + 1 actor + 2 referee + 1 ball events.
    EXPECT_EQ(h->names, 56u);
    // Names take 20 bytes and events 16, so the sections start at 56, 116, 340, 352, 388, 404 and
    // 416, and the file ends at 428.
    EXPECT_EQ(h->events, 56u + 3 * 20);
    EXPECT_EQ(h->eventCount, 14);
    EXPECT_EQ(h->cameraTracksAt, h->events + 14 * 16);
    EXPECT_EQ(h->actorTracksAt, h->cameraTracksAt + 12);
    EXPECT_EQ(h->teamBlocksAt, h->actorTracksAt + 3 * 12);
    EXPECT_EQ(h->refereeTrack, h->teamBlocksAt + 2 * 8);
    EXPECT_EQ(h->ballTrack, h->refereeTrack + 12);
    EXPECT_EQ(h->ballTrack + 12, f.size);
    auto* names = static_cast<SceneMotionName*>(scene_at(f, h->names, sizeof(SceneMotionName), 3));
    ASSERT_NE(names, nullptr);
    EXPECT_STREQ(names[1].name, "RUN1");
    EXPECT_EQ(names[1].desc, 0u);
    const uint32_t e = h->events;
    // The tracks' events lie one after another in file order. The director's two come first, so
    // the camera starts at event 2, the actors at 7, 8 and 10, the referee at 11 and the ball at
    // 13.
    EXPECT_EQ(scene_cameratrack(f, 0)->first, e + 2 * 16);
    EXPECT_EQ(scene_cameratrack(f, 0)->cursor, e + 2 * 16);
    SceneTeamBlock* b0 = scene_teamblock(f, 0);
    SceneTeamBlock* b1 = scene_teamblock(f, 1);
    EXPECT_EQ(b0->firstTrack, h->actorTracksAt);
    EXPECT_EQ(b1->firstTrack, h->actorTracksAt + 2 * 12);
    EXPECT_EQ(scene_actortrack(f, b0, 1)->first, e + 8 * 16);
    EXPECT_EQ(scene_actortrack(f, b1, 0)->first, e + 10 * 16);
    EXPECT_EQ(scene_actortrack(f, b1, 0)->playerNumber, 0);
    EXPECT_EQ(scene_refereetrack(f)->first, e + 11 * 16);
    EXPECT_EQ(scene_balltrack(f)->first, e + 13 * 16);
    EXPECT_EQ(scene_event(f, scene_balltrack(f)->first)->a, 300);
    // The checked routine refuses anything reaching past the file.
    EXPECT_EQ(scene_at(f, f.size - 12, 16), nullptr);
    // Offset 0xFFFFFFF0 plus 16 wraps to 0 in 32 bits, so a check that merely compared the sum
    // with the size would let it through.
    EXPECT_EQ(scene_at(f, 0xFFFFFFF0u, 16), nullptr);
    EXPECT_EQ(scene_at(f, 2, 4), nullptr);
    EXPECT_EQ(scene_actortrack(f, b1, 1), nullptr);
    EXPECT_EQ(scene_teamblock(f, 2), nullptr);
}

TEST_F(Files, SceneInitEmptiesEveryGroup)
{
    // Both kinds of slot are filled first, one list file and one variant of group 3, so that the
    // reset has something to clear in each.
    ASSERT_EQ(add(smallscene(48)), 2);
    ASSERT_EQ(add(smallscene(48 + 5)), 2);
    SCENE_init();
    for (int g = 0; g < SCENE_GROUPS; ++g) {
        EXPECT_EQ(scenegroups[g].count, 1);
        for (const SceneFile& f : scenegroups[g].slots)
            EXPECT_EQ(f.header, nullptr);
    }
}

}  // namespace
