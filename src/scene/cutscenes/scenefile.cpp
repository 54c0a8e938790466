// Scene files: the checks and load fix-ups of registration, the group lists
// and the one routine that turns a file's offsets into addresses.
#include "scene/cutscenes/scenefile.h"

#include <cstring>
#include <initializer_list>

// The slots hold pointers to the loaded images, not copies, so an image has to stay in memory
// until it is unregistered.
SceneGroup scenegroups[SCENE_GROUPS];

namespace {

// Bits above 11 are ignored. Id 0x123 gives group 0x12 = 18 and variant 3; id 0x130 gives group
// 19, which registration refuses.
constexpr int32_t GROUP_OF(uint32_t id) { return (int32_t)((id >> 4) & 0xFF); }
constexpr uint32_t VARIANT_OF(uint32_t id) { return id & 0xF; }

// Where each part of the body starts, from the header's counts.
struct Layout {
    uint64_t names, events, cameras, actors, blocks, referee, ball, end;
};

// Each part starts where the one before it ends, in 64-bit sums so that large counts cannot wrap.
// With no names, 10 events, 1 camera track, 2 actor tracks and 1 team block: events at 56, cameras
// at 216, actors at 228, blocks at 252, referee at 260, ball at 272, end at 284. Negative counts
// would turn into huge offsets, so they must be refused before this is called.
Layout layoutof(const SceneHeader* h)
{
    Layout l;
    l.names = SCENE_HEADERSIZE;
    l.events = l.names + sizeof(SceneMotionName) * (uint64_t)h->nameCount;
    l.cameras = l.events + sizeof(SceneEvent) * (uint64_t)h->eventCount;
    l.actors = l.cameras + sizeof(SceneTrack) * (uint64_t)h->cameraTracks;
    l.blocks = l.actors + sizeof(SceneTrack) * (uint64_t)h->actorTracks;
    l.referee = l.blocks + sizeof(SceneTeamBlock) * (uint64_t)h->teamBlocks;
    l.ball = l.referee + sizeof(SceneTrack);
    l.end = l.ball + sizeof(SceneTrack);
    return l;
}

const SceneTrack* trackat(const uint8_t* base, uint64_t offset) { return reinterpret_cast<const SceneTrack*>(base + offset); }

// Counts that the player relies on: the body fits the loaded size, the
// tracks' events add up to the total, the team blocks' tracks to the actor
// tracks, one or two team blocks, at least one camera track (the start
// draws one) and at least one actor track (an actor's run moves the frames).
bool consistent(const SceneHeader* h, uint32_t size)
{
    if (h->nameCount < 0 || h->eventCount < 0 || h->directorEvents < 0 || h->actorTracks < 1 ||
        h->cameraTracks < 1 || (h->teamBlocks != 1 && h->teamBlocks != 2))
        return false;
    // The size test has to come before any track or block is read, as those reads use the computed
    // places unchecked.
    Layout l = layoutof(h);
    if (l.end > size)
        return false;
    const uint8_t* base = reinterpret_cast<const uint8_t*>(h);
    int64_t events = h->directorEvents;
    // Camera and actor track headers lie back to back, so one index runs through both.
    for (int i = 0; i < h->cameraTracks + h->actorTracks; ++i) {
        const SceneTrack* t = trackat(base, l.cameras + sizeof(SceneTrack) * (uint64_t)i);
        if (t->eventCount < 0)
            return false;
        events += t->eventCount;
    }
    for (uint64_t at : {l.referee, l.ball}) {
        if (trackat(base, at)->eventCount < 0)
            return false;
        events += trackat(base, at)->eventCount;
    }
    if (events != h->eventCount)
        return false;
    int tracks = 0;
    for (int b = 0; b < h->teamBlocks; ++b)
        tracks += reinterpret_cast<const SceneTeamBlock*>(base + l.blocks + sizeof(SceneTeamBlock) * b)->trackCount;
    return tracks == h->actorTracks;
}

// Fills the header's offsets and every track's first event and cursor.
void fixup(SceneHeader* h)
{
    Layout l = layoutof(h);
    uint8_t* base = reinterpret_cast<uint8_t*>(h);
    h->names = (uint32_t)l.names;
    h->events = (uint32_t)l.events;
    h->cameraTracksAt = (uint32_t)l.cameras;
    h->actorTracksAt = (uint32_t)l.actors;
    h->teamBlocksAt = (uint32_t)l.blocks;
    h->refereeTrack = (uint32_t)l.referee;
    h->ballTrack = (uint32_t)l.ball;
    for (int i = 0; i < h->nameCount; ++i)
        reinterpret_cast<SceneMotionName*>(base + l.names)[i].desc = 0;
    // Events are stored in the order director, camera tracks, actor tracks, referee, ball, and the
    // running index follows that order. With 3 director events and a first camera track of 2, that
    // track starts 48 bytes into the events and the next one at index 5. The totals checked in
    // consistent keep the last track inside the array.
    uint32_t index = (uint32_t)h->directorEvents;
    auto place = [&](SceneTrack* t) {
        t->first = t->cursor = (uint32_t)(l.events + sizeof(SceneEvent) * index);
        index += (uint32_t)t->eventCount;
    };
    SceneTrack* tracks = reinterpret_cast<SceneTrack*>(base + l.cameras);
    for (int i = 0; i < h->cameraTracks + h->actorTracks; ++i)
        place(&tracks[i]);
    SceneTeamBlock* blocks = reinterpret_cast<SceneTeamBlock*>(base + l.blocks);
    // The blocks share one run of actor tracks. If block 0 has 11, block 1 starts 11 * 12 = 132
    // bytes further on.
    blocks[0].firstTrack = (uint32_t)l.actors;
    if (h->teamBlocks == 2)
        blocks[1].firstTrack = (uint32_t)(l.actors + sizeof(SceneTrack) * blocks[0].trackCount);
    for (uint64_t at : {l.referee, l.ball}) {
        SceneTrack* t = reinterpret_cast<SceneTrack*>(base + at);
        if (t->eventCount > 0)
            place(t);
    }
}

// The file is read in place through 32-bit fields, hence the 4-byte alignment, and the header must
// be wholly present before its fields are looked at.
bool usable(const void* file, size_t size)
{
    return file && size >= SCENE_HEADERSIZE && (reinterpret_cast<uintptr_t>(file) & 3) == 0;
}

}  // namespace

void* scene_at(const SceneFile& file, uint32_t offset, size_t size, size_t count)
{
    if (!file.header || (offset & 3) != 0)
        return nullptr;
    // The end is formed in 64 bits, so an offset near the 32-bit limit cannot wrap back into the
    // file. Limiting count to the file size also stops a huge count from slipping through by
    // overflowing the product.
    uint64_t end = (uint64_t)offset + (uint64_t)size * count;
    if (end > file.size || count > file.size)
        return nullptr;
    return reinterpret_cast<uint8_t*>(file.header) + offset;
}

SceneTeamBlock* scene_teamblock(const SceneFile& file, int block)
{
    if (!file.header || block < 0 || block >= file.header->teamBlocks)
        return nullptr;
    return static_cast<SceneTeamBlock*>(
        scene_at(file, file.header->teamBlocksAt + (uint32_t)(sizeof(SceneTeamBlock) * block), sizeof(SceneTeamBlock)));
}

SceneTrack* scene_cameratrack(const SceneFile& file, int n)
{
    if (!file.header || n < 0 || n >= file.header->cameraTracks)
        return nullptr;
    return scene_track(file, file.header->cameraTracksAt + (uint32_t)(sizeof(SceneTrack) * n));
}

// Here n counts within the block, not within the file: track 0 of the second block follows the
// last track of the first.
SceneTrack* scene_actortrack(const SceneFile& file, const SceneTeamBlock* block, int n)
{
    if (!block || n < 0 || n >= block->trackCount)
        return nullptr;
    return scene_track(file, block->firstTrack + (uint32_t)(sizeof(SceneTrack) * n));
}

SceneTrack* scene_refereetrack(const SceneFile& file)
{
    return file.header ? scene_track(file, file.header->refereeTrack) : nullptr;
}

SceneTrack* scene_balltrack(const SceneFile& file)
{
    return file.header ? scene_track(file, file.header->ballTrack) : nullptr;
}

// Has to run before the first registration, because the static array starts with counts of 0. It
// drops the pointers without freeing the images.
void scene_cleargroups()
{
    memset(scenegroups, 0, sizeof scenegroups);
    // Group 0 counts its variant slot too: from a count of 0 a list file
    // would land in the variant slot, where unregistering never looks, and
    // stay held after its image is freed.
    for (SceneGroup& g : scenegroups)
        g.count = 1;
}

int SCENE_register(int32_t id, void* file, size_t size)
{
    if (!usable(file, size))
        return -3;
    SceneHeader* h = static_cast<SceneHeader*>(file);
    uint32_t loaded = size > UINT32_MAX ? UINT32_MAX : (uint32_t)size;
    if (h->tag != SCENE_TAG)
        return -3;
    // A caller that registers under an explicit id must unregister with an id of the same group
    // and slot kind; -1 would look where the file's own id points.
    uint32_t sid = id == -1 ? h->id : (uint32_t)id;
    int32_t group = GROUP_OF(sid);
    if (group >= SCENE_GROUPS || !consistent(h, loaded))
        return -3;
    SceneGroup& g = scenegroups[group];
    if (VARIANT_OF(sid) == 0) {
        // The count starts at 1, so the first list file takes slot 1 and the list is full at 45,
        // after 44 files.
        if (g.count < 0 || g.count >= SCENE_SLOTS)
            return -2;
        g.slots[g.count++] = {h, loaded};
    } else {
        // A new variant file replaces the one held before, and the count stays as it is.
        g.slots[0] = {h, loaded};
    }
    // The offsets are written only once every check has passed, so a refused file is left
    // unchanged.
    fixup(h);
    return 2;
}

int SCENE_unregister(int32_t id, void* file, size_t size)
{
    if (!usable(file, size))
        return -3;
    const SceneHeader* h = static_cast<const SceneHeader*>(file);
    uint32_t sid = id == -1 ? h->id : (uint32_t)id;
    int32_t group = GROUP_OF(sid);
    if (group >= SCENE_GROUPS)
        return -1;
    SceneGroup& g = scenegroups[group];
    if (VARIANT_OF(sid) != 0) {
        // Files are matched by address, so a second copy of the same scene does not count as the
        // registered one.
        if (g.slots[0].header != h)
            return -1;
        g.slots[0] = {};
        return 1;
    }
    int used = g.count < SCENE_SLOTS ? g.count : SCENE_SLOTS;
    for (int i = 1; i < used; ++i) {
        if (g.slots[i].header != h)
            continue;
        // Closes the gap and keeps the order of the rest. With A, B, C in slots 1 to 3 and a count
        // of 4, removing B moves C to slot 2, clears slot 3 and leaves a count of 3. Only the
        // first match goes, so a file registered twice must be removed twice.
        for (int j = i; j + 1 < used; ++j)
            g.slots[j] = g.slots[j + 1];
        g.slots[used - 1] = {};
        g.count = used - 1;
        return 1;
    }
    return -1;
}
