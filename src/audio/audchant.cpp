/*
 * Takes chants from request to silence, with the shared state in audchant. Set-up loads the
 * sequence, reserves the players and their buffers, and deals the folder's banks into three side
 * lists. AUD_chantstart just queues a player; AUD_chantservice has to be called repeatedly, as it
 * moves players from free through loading to playing and back to free. The fade, volume and
 * retarget calls act on players in the playing queue.
 */
#include "audio/audchant.h"

#include <cstdio>
#include <cstring>

#include "audio/aevcomm.h"
#include "audio/aud.h"
#include "cmn/async.h"
#include "cmn/ticks.h"
#include "database/fcdbview.h"
#include "database/matchside.h"
#include "match/rnd.h"
#include "mix/sndbank.h"
#include "mix/sndcheck.h"
#include "mix/sndseq.h"
#include "mix/sndsys.h"
#include "system/arena.h"
#include "system/cmdfile.h"
#include "system/gamefile.h"
#include "win/abort.h"
#include "win/winfile.h"

ChantHost audchant;

namespace {

int chantloglevel = 1;
constexpr uint32_t kTickRate = 100;

// Scales by 100/60, so 90 becomes 150. The product is taken in 64 bits so that a large time cannot
// overflow before the division; zero and negative times give 0.
uint32_t libticks(int t)
{
    return t > 0 ? (uint32_t)((uint64_t)kTickRate * (uint32_t)t / 60) : 0;
}

// The signed difference keeps the test right when the tick counter wraps: deadline 0xFFFFFFF0 and
// counter 5 differ by 21, so it has passed. A deadline equal to the current tick has not passed
// yet.
bool passed(uint32_t deadline)
{
    return (int32_t)(getticks() - deadline) > 0;
}

void purge(void* p)
{
    if (p)
        ARENA_purgememadr(p);
}

void namerows(ChantNameRow rows[5])
{
    rows[0] = ChantNameRow{"cgener", CHANTSIDE_GENERIC};
    // With first 0, row 1 gets cl000001 and row 2 cl000000; with first 1 they swap. The two
    // patterns therefore change sides at random from one set-up to the next.
    int first = rnd_show() & 1;
    snprintf(rows[1 + first].name, sizeof rows[0].name, "cl%06d", 1);
    snprintf(rows[2 - first].name, sizeof rows[0].name, "cl000000");
    rows[1].side = rows[3].side = CHANTSIDE_FIRST;
    rows[2].side = rows[4].side = CHANTSIDE_SECOND;
    uint32_t ids[2];
    for (int s = 0; s < 2; ++s) {
        const TeamView* v = matchteamsetup[s].view;
        ids[s] = v ? v->id : 0;
    }
    // Equal ids would give rows 3 and 4 the same pattern and row 3 would win every match. So one
    // of them, drawn at random, takes the id and the other c0000000; 7 - club turns 3 into 4 and 4
    // into 3.
    if (ids[0] == ids[1]) {
        int club = 3 + (rnd_show() & 1);
        snprintf(rows[club].name, sizeof rows[0].name, "c0%4.4u", (unsigned)(ids[0] % 10000));
        snprintf(rows[7 - club].name, sizeof rows[0].name, "c0000000");
    } else {
        for (int s = 0; s < 2; ++s)
            snprintf(rows[3 + s].name, sizeof rows[0].name, "c0%4.4u", (unsigned)(ids[s] % 10000));
    }
}

// Lists the folder's banks under the size of a bank buffer, then deals
// them in random order to the side lists.
void listbanks()
{
    ChantHost& c = audchant;
    char pattern[FILE_PATHMAX];
    if (snprintf(pattern, sizeof pattern, "%s\\*.bnk", c.folder) >= (int)sizeof pattern)
        return;
    FINDREC rec{};
    for (int ok = filefindfirst(pattern, &rec); ok && c.entryCount < CHANT_BANKS; ok = filefindnext(&rec)) {
        if (rec.attributes & 0x10)
            continue;
        int side = AUD_chantside(c.rows, rec.name);
        char path[FILE_PATHMAX];
        if (side < 0 || snprintf(path, sizeof path, "%s\\%s", c.folder, rec.name) >= (int)sizeof path)
            continue;
        uint32_t size = FILE_Size(path);
        // serviceloading reads the bank into a player's fixed buffer of CHANT_BANKBUF bytes, so a
        // larger file could not be held.
        if (size == 0 || size > CHANT_BANKBUF) {
            logprintf(&chantloglevel, 1, "%s: %u bytes, not a chant bank\n", path, (unsigned)size);
            continue;
        }
        ChantBankEntry& e = c.entries[c.entryCount++];
        e.link.next = nullptr;
        e.side = (uint32_t)side;
        for (int i = 0; i < 8; ++i)
            e.name[i] = rec.name[i] ? (char)(rec.name[i] | 0x20) : 0;
        e.name[8] = 0;
        // A name shorter than eight characters still carries its dot here. It is cut off because
        // serviceloading appends ".bnk" itself.
        if (char* dot = strchr(e.name, '.'))
            *dot = 0;
        qbottom(&c.all, &e);
    }
    filefindclose(&rec);
    // Each draw moves one entry out of the shared list, and left shrinks with it, so the index
    // stays within what remains.
    for (int left = qlength(&c.all); left > 0; --left) {
        auto* e = static_cast<ChantBankEntry*>(qfetchindex(&c.all, rnd_show() % left));
        qbottom(&c.sides[e->side], e);
    }
    c.genericCursor = (uint32_t)qlength(&c.sides[CHANTSIDE_GENERIC]);
}

// Picks a bank for a request, or null when the choice falls to the generic list and that is empty.
// A team's entries each get a 1 in n chance in list order; with 3 banks about 8 requests in 27 hit
// none and fall through to a generic chant, as does a team without banks.
ChantBankEntry* choose(int side)
{
    ChantHost& c = audchant;
    if (side == CHANTSIDE_FIRST || side == CHANTSIDE_SECOND) {
        int n = qlength(&c.sides[side]);
        for (QLINK* l = c.sides[side].head; l; l = l->next)
            if (rnd_show() % n == 0)
                return reinterpret_cast<ChantBankEntry*>(l);
    }
    int n = qlength(&c.sides[CHANTSIDE_GENERIC]);
    if (n == 0)
        return nullptr;
    // The cursor walks the shuffled list backwards and starts over at 0: with 3 banks the indexes
    // run 2, 1, 0, 2. A generic chant thus repeats only after the others have had their turn.
    if (c.genericCursor == 0 || c.genericCursor > (uint32_t)n)
        c.genericCursor = (uint32_t)n;
    return static_cast<ChantBankEntry*>(qfindindex(&c.sides[CHANTSIDE_GENERIC], (int)--c.genericCursor));
}

// Returns a player to the free queue. It must already be off its old queue and have its handles
// released, since they are simply overwritten; the buffer stays with the player for the next
// chant.
void freeplayer(ChantPlayer* p)
{
    p->entry = nullptr;
    p->bank = p->seq = p->play = -1;
    qbottom(&audchant.free, p);
}

// Stops what a player plays (a sequence still sounding, ramping or paused)
// before its sequence and bank go: bank handles are reused, so a sequence
// left running could sing the next chant's bank.
void unload(ChantPlayer* p)
{
    if (p->play >= 0) {
        int s = SNDseqstatus(p->play);
        if (s == SNDSEQ_PLAYING || s == SNDSEQ_PAUSED || s == SNDSEQ_FADING)
            SNDseqstop(p->play);
    }
    if (p->seq >= 0)
        SNDseqremove(p->seq);
    if (p->bank >= 0)
        SNDbankremove(p->bank);
    // With the handles at -1 a second unload does nothing, which matters when a failed start is
    // later followed by the normal clean-up.
    p->bank = p->seq = p->play = -1;
}

// The player keeps the unscaled percentage, so a changed chant volume can be applied again at any
// time from the same figure.
int volumeof(const ChantPlayer* p)
{
    return AUD_scalevolume(AUDCAT_CHANTS, (int)p->volume);
}

// Advances the player at the head of the loading queue by one step. A player still waiting is
// pushed back to the head, so files load one after another in request order.
void serviceloading()
{
    ChantHost& c = audchant;
    auto* p = static_cast<ChantPlayer*>(qpop(&c.loading));
    if (!p)
        return;
    if (p->state == CHANT_LOADREQUESTED) {
        char path[FILE_PATHMAX];
        if (snprintf(path, sizeof path, "%s\\%s.bnk", c.folder, p->entry->name) >= (int)sizeof path) {
            freeplayer(p);
            return;
        }
        p->request = asyncloadfileinto(path, p->buffer, CHANT_BANKBUF);
        p->state = CHANT_LOADING;
        qpush(&c.loading, p);
        return;
    }
    int32_t status = asyncstatus(p->request);
    // The deadline was set when the chant was requested, so time spent waiting behind another load
    // counts too. It is tested before success: a load that completes too late is dropped.
    if (passed(p->deadline) || status == -1 || status == -2) {
        asynccancel(p->request);
        freeplayer(p);
    } else if (status > 0) {
        p->loaded = status;
        // The state stays CHANT_LOADING on the playing queue, where it means loaded but not
        // started; the start gets a fresh deadline.
        p->deadline = getticks() + CHANT_DEADLINE;
        qbottom(&c.playing, p);
    } else {
        qpush(&c.loading, p);
    }
}

// A loaded bank: added, its sequence started and faded in.
void startplayer(ChantPlayer* p, int32_t bytes)
{
    ChantHost& c = audchant;
    SNDCHECK check{};
    int bank = -1;
    // A failure from here on leaves the state at CHANT_LOADING, so serviceplaying tries again on
    // later calls until the deadline passes.
    if (SNDCHECK_bank(p->buffer, bytes, &check) != SNDCHECK_OK || check.playstops ||
        SNDbankadd(&bank, p->buffer, bytes) < 0)
        return;
    p->bank = bank;
    p->seq = SNDseqadd(bank, -1, c.sequence, (int32_t)c.sequenceSize);
    p->play = p->seq >= 0 ? SNDseqplayPVB(p->seq, 64, 0, 64) : -1;
    if (p->play < 0) {
        unload(p);
        return;
    }
    SNDseqautovol(p->play, (int)p->fadein, volumeof(p));
    p->state = CHANT_PLAYING;
    p->phaseEnd = getticks() + p->fadein + p->hold;
    AEV_logcall("chant plays snd=%u", sndsys.ticks.load());
}

// Steps one player through its start, hold and fade. False means the chant is over and the caller
// must unlink, unload and free the player.
bool serviceplaying(ChantPlayer* p)
{
    uint32_t now = getticks();
    if (p->state == CHANT_LOADING) {
        if (passed(p->deadline))
            return false;
        startplayer(p, p->loaded);
    } else if (p->state == CHANT_PLAYING) {
        if (SNDseqstatus(p->play) != SNDSEQ_STOPPED && passed(p->phaseEnd)) {
            SNDseqautovol(p->play, (int)p->fadeout, -1);
            p->state = CHANT_FADING;
            // CHANT_DEADLINE is a margin past the end of the fade, after which the player is
            // reclaimed even if the sequence has not stopped. AUD_chantretarget subtracts the same
            // margin, so the two must agree.
            p->phaseEnd = now + p->fadeout + CHANT_DEADLINE;
        }
    } else if (p->state == CHANT_FADING) {
        int s = SNDseqstatus(p->play);
        if (passed(p->phaseEnd) || s == SNDSEQ_STOPPED || s == 0)
            return false;
    }
    return true;
}

} // namespace

int AUD_chantside(const ChantNameRow rows[5], const char* filename)
{
    char name[9] = {};
    for (int i = 0; i < 8 && filename[i]; ++i)
        name[i] = (char)(filename[i] | 0x20);
    // The first matching row wins, so row order is priority: CGENER01.BNK becomes cgener01 and
    // matches row 0. Empty rows are skipped because strstr finds an empty pattern in any name.
    for (int r = 0; r < 5; ++r)
        if (rows[r].name[0] && strstr(name, rows[r].name))
            return (int)rows[r].side;
    return -1;
}

int AUD_chantinit()
{
    ChantHost& c = audchant;
    if (!audsetup.enabled || c.setUp || (AUD_soundoff() & SOUNDOFF_CHANTS))
        return (int)c.setUp;
    c = ChantHost{};
    const char* prefix = installflags.audio ? "" : cddataprefix;
    if (snprintf(c.folder, sizeof c.folder, "%sdata\\audio\\chants", prefix) >= (int)sizeof c.folder)
        return 0;
    char path[FILE_PATHMAX];
    if (snprintf(path, sizeof path, "%s\\chant.vzm", c.folder) >= (int)sizeof path)
        return 0;
    c.sequence = FILE_LoadSized(path, 0, &c.sequenceSize);
    SNDCHECK check{};
    if (c.sequence && (c.sequenceSize > 0x7FFFFFFF ||
                       SNDCHECK_sequence(static_cast<const uint8_t*>(c.sequence), (int32_t)c.sequenceSize, &check) !=
                           SNDCHECK_OK)) {
        logprintf(&chantloglevel, 1, "%s: refused by the sound library; chants stay off\n", path);
        purge(c.sequence);
        c.sequence = nullptr;
    }
    if (!c.sequence)
        return 0;
    qinit(&c.free, nullptr, 0);
    qinit(&c.loading, nullptr, 0);
    qinit(&c.playing, nullptr, 0);
    // The array is zeroed so that, if a buffer cannot be reserved, the players after it hold null
    // buffers that AUD_chantfree can pass over.
    c.players = static_cast<ChantPlayer*>(ARENA_reservememadrz("chant", CHANT_PLAYERS * sizeof(ChantPlayer), 0));
    bool ok = c.players != nullptr;
    for (int i = 0; ok && i < CHANT_PLAYERS; ++i) {
        ChantPlayer& p = c.players[i];
        p.buffer = static_cast<uint8_t*>(ARENA_reservememadr("bnkbuf", CHANT_BANKBUF, 0));
        ok = p.buffer != nullptr;
        freeplayer(&p);
    }
    namerows(c.rows);
    c.entries = ok ? static_cast<ChantBankEntry*>(
                         ARENA_reservememadrz("list", CHANT_BANKS * sizeof(ChantBankEntry), 0))
                   : nullptr;
    qinit(&c.all, nullptr, 0);
    for (QUEUE& q : c.sides)
        qinit(&q, nullptr, 0);
    if (c.entries)
        listbanks();
    // Set before the check below because AUD_chantfree returns at once while setUp is 0, and what
    // was reserved would then stay behind.
    c.setUp = 1;
    if (!c.entries || c.entryCount == 0) {
        AUD_chantfree();
        return 0;
    }
    return 1;
}

void AUD_chantfree()
{
    ChantHost& c = audchant;
    if (!c.setUp)
        return;
    // Loads are cancelled and playing chants unloaded before the buffers are purged, as a pending
    // load writes into its player's buffer.
    while (auto* p = static_cast<ChantPlayer*>(qpop(&c.loading))) {
        if (p->state == CHANT_LOADING)
            asynccancel(p->request);
        freeplayer(p);
    }
    while (auto* p = static_cast<ChantPlayer*>(qpop(&c.playing))) {
        unload(p);
        freeplayer(p);
    }
    for (int i = 0; c.players && i < CHANT_PLAYERS; ++i)
        purge(c.players[i].buffer);
    purge(c.entries);
    purge(c.players);
    purge(c.sequence);
    for (QUEUE* q : {&c.free, &c.loading, &c.playing, &c.all, &c.sides[0], &c.sides[1], &c.sides[2]})
        qfree(q);
    c = ChantHost{};
}

// Queues a chant and returns 1, or 0 when chants are off, both players are busy or no bank is
// found. The file is first requested by a later AUD_chantservice.
int AUD_chantstart(int side, int fadein, int fadeout, int hold, int volume)
{
    ChantHost& c = audchant;
    if (!c.setUp)
        return 0;
    auto* p = static_cast<ChantPlayer*>(qpop(&c.free));
    if (!p)
        return 0;
    p->entry = choose(side);
    if (!p->entry) {
        freeplayer(p);
        return 0;
    }
    p->fadein = libticks(fadein);
    p->fadeout = libticks(fadeout);
    p->hold = libticks(hold);
    p->volume = volume > 0 ? (uint32_t)volume : 0;
    p->deadline = getticks() + CHANT_DEADLINE;
    p->bank = p->seq = p->play = -1;
    p->state = CHANT_LOADREQUESTED;
    qbottom(&c.loading, p);
    return 1;
}

void AUD_chantstartslot(int side, int fadein, int fadeout, int hold, int volume)
{
    AUD_chantstart(side, fadein, fadeout, hold, volume);
}

void AUD_chantservice()
{
    ChantHost& c = audchant;
    if (!c.setUp)
        return;
    serviceloading();
    QLINK* next = nullptr;
    for (QLINK* l = c.playing.head; l; l = next) {
        // Taken before p is serviced, since freeplayer links p into the free queue and changes its
        // next pointer.
        next = l->next;
        auto* p = reinterpret_cast<ChantPlayer*>(l);
        if (serviceplaying(p))
            continue;
        qremove(&c.playing, p);
        unload(p);
        freeplayer(p);
    }
}

void AUD_chantfade(int time)
{
    ChantHost& c = audchant;
    if (!c.setUp)
        return;
    uint32_t t = libticks(time), now = getticks();
    for (QLINK* l = c.playing.head; l; l = l->next) {
        auto* p = reinterpret_cast<ChantPlayer*>(l);
        // Skips players with nothing started yet, and fading ones whose phaseEnd, margin included,
        // comes before now + t.
        if (p->play < 0 || (p->state == CHANT_FADING && (int32_t)(p->phaseEnd - (now + t)) < 0))
            continue;
        SNDseqautovol(p->play, (int)t, 0);
        p->state = CHANT_FADING;
        p->phaseEnd = now + t + CHANT_DEADLINE;
    }
}

void AUD_chantvolume()
{
    ChantHost& c = audchant;
    if (!c.setUp)
        return;
    for (QLINK* l = c.playing.head; l; l = l->next) {
        auto* p = reinterpret_cast<ChantPlayer*>(l);
        if (p->play >= 0)
            SNDseqvol(p->play, volumeof(p));
    }
}

void AUD_chantretarget(int ticks)
{
    ChantHost& c = audchant;
    if (!c.setUp)
        return;
    uint32_t t = ticks > 0 ? (uint32_t)ticks : 0, now = getticks();
    for (QLINK* l = c.playing.head; l; l = l->next) {
        auto* p = reinterpret_cast<ChantPlayer*>(l);
        if (p->play < 0)
            continue;
        if (p->state == CHANT_PLAYING) {
            // phaseEnd was set to start + fadein + hold, so taking off hold gives the tick at
            // which the fade-in ends.
            uint32_t fadeinend = p->phaseEnd - p->hold;
            if ((int32_t)(fadeinend - now) > 0)
                t = fadeinend - now;   // still fading in: it and the chants after it
            SNDseqautovol(p->play, (int)t, volumeof(p));
        } else if (p->state == CHANT_FADING) {
            if (SNDseqgetvol(p->play) < volumeof(p))
                break;
            // Turns a fade back into a short hold followed by the rest of the fade. At tick 1000
            // with phaseEnd 1260 and t 20, left is 1060, fadeout becomes 60 and phaseEnd 1020,
            // after which serviceplaying starts the 60-tick fade.
            uint32_t left = p->phaseEnd - CHANT_DEADLINE;
            p->fadeout = (int32_t)(left - now) > 0 ? left - now : 0;
            p->state = CHANT_PLAYING;
            p->phaseEnd = now + t;
            // With hold 0, a later retarget reads phaseEnd as the end of this ramp.
            p->hold = 0;
            SNDseqautovol(p->play, (int)t, volumeof(p));
        }
    }
}
