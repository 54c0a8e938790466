// Scene files and scene groups.  A scene file is loaded whole and used in
// place: a 56-byte header, then motion names, events, camera track headers,
// actor track headers, team blocks and the referee and ball track headers.
// Registration checks the file against its loaded size, puts it into the
// group its id names and fills the header's and tracks' places with offsets
// from the header; every offset is turned into an address through
// scene_at, which checks it against the loaded size again.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

#include "match/seq.h"

static_assert(std::endian::native == std::endian::little, "scene files are read in place, little-endian");

constexpr int SCENE_HEADERSIZE = 56;
constexpr uint8_t SCENE_TAG = 0x44;
constexpr int SCENE_GROUPS = 19;        // groups 0..18
constexpr int SCENE_SLOTS = 45;         // slot 0 the variant slot, 1..44 the list

// Scene header flags.
enum : uint32_t {
    SCENEF_NOTLEVEL = 0x40,             // for a period end with one side ahead
    SCENEF_LEVEL = 0x80,                // for a period end with the score level
    SCENEF_CATEGORIES = 0xF0000         // goal scenes: the score categories they suit
};

struct SceneHeader {
    uint32_t id;                        // bits 4-11 group, bits 0-3 variant (0: a list file)
    uint32_t flags;                     // SCENEF_
    uint32_t spare8;
    uint8_t tag;                        // SCENE_TAG
    uint8_t spare13;
    int16_t lastFrame;
    int16_t directorEvents;             // the first events of the event array
    int16_t eventCount;
    int16_t actorTracks;
    int16_t cameraTracks;
    uint16_t teamBlocks;                // 1 or 2
    int16_t nameCount;
    // Offsets from the header, written by registration.
    uint32_t names;
    uint32_t events;
    uint32_t cameraTracksAt;
    uint32_t actorTracksAt;
    uint32_t teamBlocksAt;
    uint32_t refereeTrack;
    uint32_t ballTrack;
};
static_assert(sizeof(SceneHeader) == SCENE_HEADERSIZE);
static_assert(offsetof(SceneHeader, tag) == 12 && offsetof(SceneHeader, lastFrame) == 14);
static_assert(offsetof(SceneHeader, teamBlocks) == 24 && offsetof(SceneHeader, names) == 28);
static_assert(offsetof(SceneHeader, ballTrack) == 52);

// One element of a scene's motion list: the motion system reads the name
// when the scene registers the list; registration clears the first word.
using SceneMotionName = SeqListEntry;

struct SceneEvent {
    int16_t a, b, c;                    // a and b also read as one 32-bit value
    uint16_t spare6;
    int16_t frame;                      // the scene frame it fires at
    int16_t duration;                   // frames
    uint16_t kind;
    uint16_t spare14;
};
static_assert(sizeof(SceneEvent) == 16 && offsetof(SceneEvent, frame) == 8 && offsetof(SceneEvent, kind) == 12);

// The 32-bit value at the start of an event (a low, b high).
inline int32_t scene_value(const SceneEvent* e)
{
    return (int32_t)((uint32_t)(uint16_t)e->a | ((uint32_t)(uint16_t)e->b << 16));
}

struct SceneTrack {
    int16_t eventCount;
    int16_t playerNumber;               // actor tracks: the player place it is written for
    uint32_t first;                     // offsets from the header, written by registration
    uint32_t cursor;                    // the next event to play
};
static_assert(sizeof(SceneTrack) == 12);

struct SceneTeamBlock {
    uint8_t sideRule;                   // which team plays the block, 1..11
    uint8_t trackCount;
    uint16_t spare2;
    uint32_t firstTrack;                // offset from the header, written by registration
};
static_assert(sizeof(SceneTeamBlock) == 8);

// A registered file and its loaded size.
struct SceneFile {
    SceneHeader* header;
    uint32_t size;
};

struct SceneGroup {
    int32_t last;                       // the slot chosen last
    int32_t count;                      // used slots, slot 0 included
    SceneFile slots[SCENE_SLOTS];
};

extern SceneGroup scenegroups[SCENE_GROUPS];

// The address of `count` records of `size` bytes at `offset` from the
// header, or null unless they lie wholly inside the loaded file.
void* scene_at(const SceneFile& file, uint32_t offset, size_t size, size_t count = 1);
inline SceneEvent* scene_event(const SceneFile& file, uint32_t offset)
{
    return static_cast<SceneEvent*>(scene_at(file, offset, sizeof(SceneEvent)));
}
inline SceneTrack* scene_track(const SceneFile& file, uint32_t offset)
{
    return static_cast<SceneTrack*>(scene_at(file, offset, sizeof(SceneTrack)));
}
// The file's team block 0 or 1, camera track n; null outside the file.
SceneTeamBlock* scene_teamblock(const SceneFile& file, int block);
SceneTrack* scene_cameratrack(const SceneFile& file, int n);
SceneTrack* scene_actortrack(const SceneFile& file, const SceneTeamBlock* block, int n);
SceneTrack* scene_refereetrack(const SceneFile& file);
SceneTrack* scene_balltrack(const SceneFile& file);

// Empties every group; each counts its empty variant slot.
void scene_cleargroups();

// Adds a loaded scene file (`id` -1: the file's own).  2 done; -3 for a
// missing, misaligned, short or inconsistent file, a wrong tag or a group
// above 18; -2 when the group's list is full.
int SCENE_register(int32_t id, void* file, size_t size);
// Removes a registered file (`id` -1: the file's own).  1 done; -1 when the
// group does not hold it; -3 for a missing or short file.
int SCENE_unregister(int32_t id, void* file, size_t size);
