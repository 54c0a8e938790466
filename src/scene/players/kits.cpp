// Team kits: the kit choice, the kit banks assembled from strip files by
// kit word, the faces and numbers painted per player, the repaint after
// substitutions and sendings-off, and the strip cache.
#include "scene/players/kits.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "7limra/img.h"
#include "cmn/createw.h"
#include "database/matchside.h"
#include "match/evt.h"
#include "match/team.h"
#include "platform/path.h"
#include "scene/meshes/meshmem.h"
#include "scene/players/matchplayers.h"
#include "scene/textures/texbank.h"
#include "system/arena.h"
#include "win/drawshp.h"
#include "win/window.h"

namespace {

constexpr const char* STRIPS = "artingame\\models\\strips\\";

// The manager that KIT_handleEvent() updates: set at the end of build(), cleared by that manager's
// destructor. The face and number images belong to the file, not to one manager; slots 0 to 10 are
// the first side, 11 to 21 the second.
KitManager* current = nullptr;
WIND* faces[KIT_PLAYERSLOTS] = {};
WIND* numbers[KIT_PLAYERSLOTS] = {};

// The cache owns its banks. A pointer from KIT_loadStrip() is good only until KIT_clearStrips(),
// which the manager's destructor calls.
struct CachedStrip {
    char path[160];
    TextureBank* bank;
};
CachedStrip strips[KIT_STRIPCACHE] = {};
int32_t stripCount = 0;

// Hair style to head variant.
constexpr int32_t HEADS[14] = {0, 1, 0, 1, 0, 2, 0, 0, 0, 0, 0, 3, 1, 1};

// The appearance bytes of a player view.
enum : int { SKIN_TONE = 15, FACE_SHAPE = 17, HAIR_COLOUR = 18, HAIR_STYLE = 19, BEARD = 20, BEARD_COLOUR = 21 };

uint8_t appearance(const PlayerView& v, int at, int most)
{
    // Reads the view as raw bytes, so the offsets above hold only while PlayerView keeps its
    // layout. The cap keeps results within the tables they index: a style byte of 200 becomes 13,
    // the last entry of HEADS.
    return (uint8_t)std::min<int>(reinterpret_cast<const uint8_t*>(&v)[at], most);
}

// The skin index (0..2) of a tone clamped to 3.
int32_t skinOf(const PlayerView& v)
{
    // Tones 0 and 1 share index 0, tone 2 gives 1, and 3 or more gives 2.
    const int tone = appearance(v, SKIN_TONE, 3);
    return tone > 0 ? tone - 1 : 0;
}

void strip(char* out, int32_t size, const char* file)
{
    snprintf(out, (size_t)size, "%s%s", STRIPS, file);
}

TextureBank* kitBank(const KitManager* k, int32_t i)
{
    return k->banks && i >= 0 && i < k->banks->bankCount ? k->banks->banks[i] : nullptr;
}

// The strip files' shape 'entry' into the bank's five kit entries; path
// names each part's file.
template <class Path>
int dress(TextureBank* bank, const char* entry, Path path)
{
    static const char* const FILES[5] = {"shirtfront", "shirtback", "sleeve", "short", "sock"};
    static const char* const PARTS[5] = {"SRTF", "SRTB", "SLEV", "SHRT", "SOCK"};
    // A file that cannot be loaded ends the work with 0 and leaves the earlier parts replaced; an
    // entry missing from a file or from the bank is passed over and still counts as success.
    // Without a bank the files are cached all the same, but the result is 0.
    for (int p = 0; p < 5; ++p) {
        char name[160];
        path(name, (int32_t)sizeof name, FILES[p]);
        TextureBank* file = KIT_loadStrip(name);
        if (!file)
            return 0;
        const int32_t to = bank ? bank->indexOf(PARTS[p]) : -1;
        const int32_t from = file->indexOf(entry);
        if (to >= 0 && from >= 0)
            bank->replaceShape(to, file->shapeAt(from));
    }
    return bank ? 1 : 0;
}

SHAPEHDR* shapeOf(WIND* image)
{
    return image ? reinterpret_cast<SHAPEHDR*>(image->base) : nullptr;
}

void remakeImages(WIND** images, int32_t height)
{
    for (int32_t s = 0; s < KIT_PLAYERSLOTS; ++s) {
        if (images[s])
            removewindow(images[s]);
        // An image that cannot be made is left out: nothing is drawn into it.
        images[s] = trycreatewindow(32, height, 32, 0);
    }
}

// The slots to paint: players on the pitch, flagged ones only with flags.
template <class F>
void eachSlot(const KitManager* k, const uint8_t* flags, F paint)
{
    for (int32_t s = 0; s < KIT_PLAYERSLOTS; ++s) {
        const KitSide& side = k->sides[s / 11];
        const uint32_t i = (uint32_t)(s % 11);
        // Slot 14 is player 3 of side 1. A side down to ten players has its last slot passed over,
        // so a stale view beyond onPitch is not painted.
        if (i >= std::min<uint32_t>(side.onPitch, 11) || (flags && !flags[s]))
            continue;
        paint(s, side.players[i]);
    }
}

void blendShape(WIND* image, TextureBank* file, int32_t number)
{
    char name[8];
    snprintf(name, sizeof name, "%04d", number);
    const int32_t at = file->indexOf(name);
    if (image && at >= 0)
        IMG_blend(image, file->shapeAt(at), 0, 0, 0);
}

void drawInto(WIND* image, const SHAPEHDR* shape)
{
    if (!image || !shape)
        return;
    // setwindow() switches the current drawing target, so the previous one is saved first and put
    // back whether or not the switch worked.
    WINDSAVE saved;
    savewindow(&saved);
    if (setwindow(image))
        drawshape(shape, 0, 0);
    restorewindow(&saved);
}

// The slot's head variant and skin index into the container.
void dressSlot(MatchPlayers* p, int32_t s, const PlayerView& v)
{
    p->slots[s].head = HEADS[appearance(v, HAIR_STYLE, 13)];
    p->skinIndex[s] = skinOf(v);
}

void copySide(KitSide& side, int team)
{
    const TeamRecord& t = matchteams[team];
    // The views are copied, not pointed to: KIT_handleEvent() finds substitutions by comparing
    // these copies with the live players. A missing view leaves the old copy in place.
    side.onPitch = std::min<uint32_t>(t.playerCount, 11);
    if (TeamView* v = matchteamsetup[team].view)
        side.view = *v;
    for (uint32_t i = 0; i < side.onPitch; ++i)
        if (t.players[i] && t.players[i]->view)
            side.players[i] = *t.players[i]->view;
}

} // namespace

// ---- the strip cache ----

TextureBank* KIT_loadStrip(const char* path)
{
    for (int32_t i = 0; i < stripCount; ++i)
        if (!plat::casecmp(strips[i].path, path))
            return strips[i].bank;
    // A path too long for the record is refused, since its cut-off copy would never match a later
    // lookup. Failed loads are not remembered, so the next call tries the file again.
    if (stripCount >= KIT_STRIPCACHE || strlen(path) >= sizeof strips[0].path)
        return nullptr;
    TextureBank* b = new (ARENA_NEW) TextureBank;
    if (!b)
        return nullptr;
    if (!b->load(path)) {
        ARENA_delete(b);
        return nullptr;
    }
    snprintf(strips[stripCount].path, sizeof strips[0].path, "%s", path);
    strips[stripCount++].bank = b;
    return b;
}

int32_t KIT_stripCount()
{
    return stripCount;
}

void KIT_clearStrips()
{
    for (int32_t i = 0; i < stripCount; ++i) {
        strips[i].bank->free();
        ARENA_delete(strips[i].bank);
        strips[i] = CachedStrip{};
    }
    stripCount = 0;
}

int32_t KIT_fileNumber(uint32_t word)
{
    // Forty words per file: 1 to 40 give file 0, 41 gives 1. The test keeps word 0 from wrapping
    // round in the unsigned subtraction.
    return word >= 1 ? (int32_t)((word - 1) / 40) : 0;
}

void KIT_stripPath(char* out, int32_t size, const char* part, uint32_t word)
{
    // Odd words go to the home files, even ones to the away files: shirtfront with word 41 gives
    // shirtfronthome1.fsh, with word 42 shirtfrontaway1.fsh.
    snprintf(out, (size_t)size, "%s%s%s%d.fsh", STRIPS, part, word % 2 ? "home" : "away", KIT_fileNumber(word));
}

KitManager* KIT_current()
{
    return current;
}

const void* KIT_faceImage(int32_t slot)
{
    return slot >= 0 && slot < KIT_PLAYERSLOTS ? faces[slot] : nullptr;
}

const void* KIT_numberImage(int32_t slot)
{
    return slot >= 0 && slot < KIT_PLAYERSLOTS ? numbers[slot] : nullptr;
}

// ---- the manager ----

KitManager::KitManager(MatchPlayers* p) : mode(0), sides{}, players(p), banks(nullptr) {}

KitManager::~KitManager()
{
    // The listeners go first so that no event reaches a manager whose banks are being freed. The
    // image pointers are reset below because their arrays outlive the manager.
    evt_removelistener(16, KIT_handleEvent);
    evt_removelistener(7, KIT_handleEvent);
    if (banks) {
        banks->free();
        ARENA_delete(banks);
        banks = nullptr;
    }
    for (WIND** images : {numbers, faces})
        for (int32_t s = 0; s < KIT_PLAYERSLOTS; ++s) {
            if (images[s])
                removewindow(images[s]);
            images[s] = nullptr;
        }
    KIT_clearStrips();
    if (current == this)
        current = nullptr;
}

int KitManager::buildKit(int32_t bank, uint32_t word)
{
    char entry[8];
    // The entry is the word in three digits, looked up in each of the five part files: word 41 is
    // entry 041 in the files numbered 1.
    snprintf(entry, sizeof entry, "%03u", word);
    return dress(kitBank(this, bank), entry, [word](char* out, int32_t size, const char* part) {
        KIT_stripPath(out, size, part, word);
    });
}

int KitManager::buildRefereeKit(int32_t bank, uint32_t bit)
{
    char entry[8];
    snprintf(entry, sizeof entry, "ref%d", bit == 1 ? 1 : 2);
    return dress(kitBank(this, bank), entry, [](char* out, int32_t size, const char* part) {
        snprintf(out, (size_t)size, "%s%srefeng.fsh", STRIPS, part);
    });
}

int KitManager::buildFaces(const uint8_t* flags)
{
    // Without flags new windows are made; with flags the existing ones are painted over, so
    // pointers handed out by KIT_faceImage() stay valid through a repaint.
    if (!flags)
        remakeImages(faces, 64);
    char path[3][160];
    strip(path[0], sizeof path[0], "faces.fsh");
    strip(path[1], sizeof path[1], "hair.fsh");
    strip(path[2], sizeof path[2], "beards.fsh");
    TextureBank* faceFile = KIT_loadStrip(path[0]);
    TextureBank* hairFile = KIT_loadStrip(path[1]);
    TextureBank* beardFile = KIT_loadStrip(path[2]);
    TextureBank* common = kitBank(this, MP_COMMON);
    if (!faceFile || !hairFile || !beardFile || !common)
        return 0;
    int ok = 1;
    eachSlot(this, flags, [&](int32_t s, const PlayerView& v) {
        if (!ok)
            return;
        const int face = appearance(v, FACE_SHAPE, 8), tone = appearance(v, SKIN_TONE, 3);
        const int style = appearance(v, HAIR_STYLE, 13), hair = appearance(v, HAIR_COLOUR, 3);
        const int beard = appearance(v, BEARD, 6), beardColour = appearance(v, BEARD_COLOUR, 3);
        WIND* image = faces[s];
        // Face, hair and beard are laid over one another in this order. Each face has three skins:
        // face 4 with tone 3 is 4 * 3 + 2 + 1 = 15, shape 0015. Face 6 borrows the pictures of
        // face 2.
        blendShape(image, faceFile, (face == 6 ? 2 : face) * 3 + (tone > 0 ? tone - 1 : 0) + 1);
        if (style != 12 && style != 13)
            blendShape(image, hairFile, (style == 8 ? 6 : style) * 4 + hair + 1);
        // Types 3 and 6 paint nothing, and 4 and 5 reuse the pictures of 0 and 1: beard 5 with
        // colour 1 is 1 * 4 + 1 + 1 = 6.
        if (beard != 3 && beard != 6)
            blendShape(image, beardFile, (beard <= 2 ? beard : beard - 4) * 4 + beardColour + 1);
        char name[8];
        snprintf(name, sizeof name, s == 0 ? "FACE" : "F%03d", s);
        const int32_t at = common->indexOf(name);
        if (at < 0) {
            ok = 0;
            return;
        }
        if (image)
            common->replaceShape(at, shapeOf(image));
    });
    return ok;
}

int KitManager::buildNumbers(const uint8_t* flags)
{
    if (!flags)
        remakeImages(numbers, 32);
    TextureBank* files[2];
    for (int t = 0; t < 2; ++t) {
        char path[160];
        strip(path, sizeof path, sides[t].view.nationCode == 10 ? "numberseng.fsh" : "numbers.fsh");
        if (!(files[t] = KIT_loadStrip(path)))
            return 0;
    }
    TextureBank* common = kitBank(this, MP_COMMON);
    if (!common)
        return 0;
    int ok = 1;
    eachSlot(this, flags, [&](int32_t s, const PlayerView& v) {
        if (!ok)
            return;
        WIND* image = numbers[s];
        TextureBank* file = files[s / 11];
        char name[8];
        snprintf(name, sizeof name, "%02u", (unsigned)v.shirtNumber);
        const int32_t at = file->indexOf(name);
        if (at >= 0)
            drawInto(image, file->shapeAt(at));
        // Position 0 in a side's first slot has the number blended into the back of the keeper's
        // shirt instead of getting a cell in the common bank. During build() the keeper kits must
        // already be in place, because buildKit() replaces that same SRTB shape.
        if ((s == 0 || s == 11) && v.position == 0) {
            TextureBank* keeper = kitBank(this, s == 0 ? MP_HOMEKEEPER : MP_AWAYKEEPER);
            const int32_t back = keeper ? keeper->indexOf("SRTB") : -1;
            if (back < 0) {
                ok = 0;
                return;
            }
            WIND* shirt = shapewindow(keeper->shapeAt(back), 0);
            if (shirt && image)
                IMG_blendscaled(shirt, shapeOf(image), 37, 29, 55, 55, 2);
            if (shirt)
                removewindow(shirt);
            return;
        }
        // Slot 11 is left out of the count: slots 1 to 10 use cells 0001 to 0010, and slots 12 to
        // 21 use 0011 to 0020.
        snprintf(name, sizeof name, "%04d", s < 11 ? s : s - 1);
        const int32_t cell = common->indexOf(name);
        if (cell < 0) {
            ok = 0;
            return;
        }
        if (image)
            common->replaceShape(cell, shapeOf(image));
    });
    return ok;
}

int KitManager::build()
{
    // 1. The two teams as the match has them.
    for (int t = 0; t < 2; ++t)
        copySide(sides[t], t);
    // 2. Six kit banks, or none.
    banks = new (ARENA_NEW) TextureBankList;
    if (!banks)
        return 0;
    char path[160];
    strip(path, sizeof path, "strip.fsh");
    const bool loaded = banks->load(path, TEXBANK_KITS);
    if (!loaded || banks->bankCount != MP_KITBANKS) {
        fprintf(stderr, loaded ? "%s: a kit sheet needs six cells\n" : "%s: cannot load the kit sheet\n", path);
        banks->free();
        ARENA_delete(banks);
        banks = nullptr;
        return 0;
    }
    // 3, 4. The kit words of the four sides.
    KitChoice home{}, away{}, random{};
    FCDB_resolveKitClash(&sides[0].view, &sides[1].view, &home, &away, nullptr, nullptr, &random);
    const TeamView& hv = sides[0].view;
    const TeamView& av = sides[1].view;
    // Keepers take the second kit of the set their team plays in: a home team in homeKit1 puts its
    // keeper in homeKit2, otherwise in awayKit2. A word matching neither first kit falls to the
    // away set for the home team and to the home set for the visitors.
    const uint32_t homeKeeper = home.kit == hv.homeKit1 ? hv.homeKit2 : hv.awayKit2;
    const uint32_t awayKeeper = away.kit != av.awayKit1 ? av.homeKit2 : av.awayKit2;
    MatchPlayers* p = players;
    // Hands a bank to the container and builds it, so it has to follow the last change to the
    // bank's shapes. The keeper and common banks therefore wait until buildFaces() and
    // buildNumbers() have put their images in.
    auto give = [&](int32_t i) {
        p->kitBanks[i] = kitBank(this, i);
        if (p->kitBanks[i])
            p->kitBanks[i]->build();
    };
    // 5 to 8.
    int ok = buildKit(MP_HOMEKIT, home.kit);
    give(MP_HOMEKIT);
    // With &= the remaining steps run even after one has failed, and ok still ends as 0.
    ok &= buildKit(MP_AWAYKIT, away.kit);
    give(MP_AWAYKIT);
    ok &= buildRefereeKit(MP_REFEREEKIT, random.choice);
    give(MP_REFEREEKIT);
    ok &= buildKit(MP_HOMEKEEPER, homeKeeper);
    ok &= buildKit(MP_AWAYKEEPER, awayKeeper);
    // 9, 10.
    ok &= buildFaces(nullptr);
    ok &= buildNumbers(nullptr);
    give(MP_HOMEKEEPER);
    give(MP_AWAYKEEPER);
    give(MP_COMMON);
    // 11, 12.
    p->skinBanks[0] = p->kitBanks[MP_HOMEKIT];
    // These three are picked by skin index, not by team: a player with index 2 gets the third one
    // whichever side he is on.
    p->skinBanks[1] = p->kitBanks[MP_AWAYKIT];
    p->skinBanks[2] = p->kitBanks[MP_REFEREEKIT];
    for (int32_t s = 0; s < KIT_PLAYERSLOTS; ++s) {
        const KitSide& side = sides[s / 11];
        if ((uint32_t)(s % 11) < side.onPitch)
            dressSlot(p, s, side.players[s % 11]);
        else
            p->skinIndex[s] = 0;
    }
    // The referee borrows head and skin from slot 0, so a change in that slot has to be copied
    // again in KIT_handleEvent().
    p->slots[MP_REFEREE].head = p->slots[0].head;
    p->skinIndex[MP_REFEREE] = p->skinIndex[0];
    // 13.
    evt_addlistener(16, KIT_handleEvent);
    evt_addlistener(7, KIT_handleEvent);
    // Reached even when ok is 0: a manager with missing parts still becomes current and receives
    // events, unlike one without kit banks, which returned earlier.
    current = this;
    return ok;
}

void KIT_handleEvent(int id)
{
    KitManager* k = current;
    if ((id != 7 && id != 16 && id != 50) || !k)
        return;
    uint8_t flags[KIT_PLAYERSLOTS] = {};
    bool changed = false;
    for (int t = 0; t < 2; ++t) {
        KitSide& side = k->sides[t];
        const TeamRecord& live = matchteams[t];
        const uint32_t onPitch = std::min<uint32_t>(live.playerCount, 11);
        // A changed count alone flags no slot, so nothing is repainted and only the common bank is
        // rebuilt. If the player list closes up after a sending-off, the slots that moved up show
        // other ids and are flagged one by one.
        if (onPitch != side.onPitch) {
            side.onPitch = onPitch;
            changed = true;
        }
        for (uint32_t i = 0; i < onPitch; ++i) {
            const PlayerView* v = live.players[i] ? live.players[i]->view : nullptr;
            if (!v || v->id == side.players[i].id)
                continue;
            // The painters and dressSlot() read this copy, so it has to be current before they
            // run.
            side.players[i] = *v;
            flags[t * 11 + i] = 1;
            changed = true;
        }
    }
    if (!changed)
        return;
    k->buildFaces(flags);
    k->buildNumbers(flags);
    MatchPlayers* p = k->players;
    for (int32_t s = 0; s < KIT_PLAYERSLOTS; ++s) {
        const KitSide& side = k->sides[s / 11];
        if (!flags[s] || (uint32_t)(s % 11) >= side.onPitch)
            continue;
        dressSlot(p, s, side.players[s % 11]);
        PlayerSlot& slot = p->slots[s];
        // The hands follow the skin bank, except in slots 0 and 11, which take their keeper's kit
        // bank.
        slot.banks[KIT_SKIN] = p->skinBanks[p->skinIndex[s]];
        slot.banks[KIT_HANDS] = s == 0 ? p->kitBanks[MP_HOMEKEEPER]
                                : s == 11 ? p->kitBanks[MP_AWAYKEEPER]
                                          : slot.banks[KIT_SKIN];
        if (s == 0) {
            PlayerSlot& ref = p->slots[MP_REFEREE];
            ref.head = slot.head;
            p->skinIndex[MP_REFEREE] = p->skinIndex[0];
            ref.banks[KIT_SKIN] = ref.banks[KIT_HANDS] = p->skinBanks[p->skinIndex[0]];
        }
    }
    p->kitBanks[MP_COMMON] = kitBank(k, MP_COMMON);
    if (p->kitBanks[MP_COMMON])
        p->kitBanks[MP_COMMON]->rebuild();
}
