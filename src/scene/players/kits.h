// Team kits: which kit each team wears, the kit textures of both teams,
// both goalkeepers and the referee assembled from the strip files, a face
// (skin, hair, beard) and a shirt number painted for every player on the
// pitch, all handed to the players container as texture banks.  When a
// player is replaced during the match only what changed is repainted.
//
//     KitManager* kits = new (ARENA_NEW) KitManager(&players);
//     kits->mode = 1;
//     kits->build();                 // before the player models are loaded
//     ...
//     ARENA_delete(kits);            // with the world
//
// Game thread only.
#pragma once
#include <cstdint>

#include "database/fcdbview.h"

struct MatchPlayers;
struct TextureBank;
struct TextureBankList;

// Strip files cached at most: all one build can need (five kits of five
// parts, three head-part files, two number files), so a match whose four
// kits lie in four different files still gets its faces and numbers.
constexpr int32_t KIT_STRIPCACHE = 30;
constexpr int32_t KIT_PLAYERSLOTS = 22;

struct KitSide {
    uint32_t onPitch;
    TeamView view;
    PlayerView players[11];
};

struct KitManager {
    uint32_t mode;                 // 1: kits from the per-team kit files
    KitSide sides[2];
    MatchPlayers* players;
    TextureBankList* banks;        // six: the MP_ kit bank order

    explicit KitManager(MatchPlayers* players);
    ~KitManager();
    KitManager(const KitManager&) = delete;
    KitManager& operator=(const KitManager&) = delete;

    // 1 done, 0 not done (the banks filled so far stay).
    int build();
    int buildKit(int32_t bank, uint32_t word);
    int buildRefereeKit(int32_t bank, uint32_t bit);
    // flags: 22 changed-flags, or null for every player.
    int buildFaces(const uint8_t* flags);
    int buildNumbers(const uint8_t* flags);
};

// The kit manager of the running match (null outside one).
KitManager* KIT_current();
// Match events 7 and 16, and 50 from the session: repaints the faces and
// numbers of players who changed.
void KIT_handleEvent(int id);

// The strip cache: the shape bank of a file (the same one for the same
// path, whatever the case), or null when it cannot be loaded or 30 files
// are cached already.
TextureBank* KIT_loadStrip(const char* path);
int32_t KIT_stripCount();
void KIT_clearStrips();

// File number, side and entry of a kit word: "home" for odd words.
int32_t KIT_fileNumber(uint32_t word);
// The strip path of a part ("shirtfront", ...) for a word.
void KIT_stripPath(char* out, int32_t size, const char* part, uint32_t word);

// A face or number image of a slot (null when not made).
const void* KIT_faceImage(int32_t slot);
const void* KIT_numberImage(int32_t slot);
