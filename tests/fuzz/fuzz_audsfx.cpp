// The engine's parameter file from any bytes, then the engine over a small
// match: reset, a few hundred ticks of a moving ball with owners coming and
// going, and every effect rule, speech call and cue on the way.  Half the
// inputs also force their bytes into the block in force, past the file's
// consistency check, so the rules' own guards are tried too.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <list>
#include <vector>

#include "audio/aev.h"
#include "audio/aevsfx.h"
#include "audio/aevspeech.h"
#include "match/ball.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/rnd.h"
#include "match/team.h"
#include "system/matchset.h"

namespace {

// The current input, borrowed from the fuzzer for one run. The file loader and the byte and word
// readers below all draw on it, so the same bytes serve as the parameter file and as the script of
// the match.
const uint8_t* input;
size_t inputsize;
// Owns each buffer handed to the engine. A block is known by its data pointer, which is how
// freeblock finds it again.
std::list<std::vector<uint8_t>> blocks;

int freeblock(void* b)
{
    blocks.remove_if([b](const std::vector<uint8_t>& v) { return v.data() == b; });
    return 0;
}
int reserve(const char*, void** out, int32_t size)
{
    // A new block is zero-filled and exactly as long as asked for, so a memory checker can see a
    // read or write past its end.
    blocks.emplace_back(size_t(size));
    *out = blocks.back().data();
    return 1;
}
int32_t loadfile(const char*, void* buffer, int32_t size)
{
    // The copy stops at the buffer's end, but the full input length is returned, so the caller
    // also meets files longer than its buffer.
    memcpy(buffer, input, inputsize < size_t(size) ? inputsize : size_t(size));
    return int32_t(inputsize);
}
// The volumes must stay sane percentages of a sane base.
void playsample(int id, int volume)
{
    if (id < 0 || id > 52 || volume < 0 || volume > AEV_MAXVOLUME)
        __builtin_trap();
}
// Bank 1 is the players' chatter: panned by the block's spread, its volume
// a percentage of the block's chatter levels.
void playpatch(int bank, int id, int pan, int volume)
{
    // A bank 1 call that fails this test falls through to the next one, where a bank other than 0
    // traps.
    if (bank == 1 && volume >= 0 && uint32_t(std::abs(pan)) <= 0xFFFFu)
        return;
    if (bank != 0 || id < 0 || id > 52 || pan != 0 || volume < 0 || volume > (1 << 24))
        __builtin_trap();
}
// Some events have no sample at all: event 10 gives 10 % 7 = 3, so 0, while event 5 gives 1 + 5 %
// 3 = 3.
int variants(int event) { return event % 7 == 3 ? 0 : 1 + event % 3; }
int say(int, int team, int event, int variant, int mode)
{
    // The variant must be below the count that variants() gave, so an event with none must never
    // reach this call.
    if (team < -1 || team > 1 || event < 0 || event >= AEV_EVENTS || variant < 0 || variant >= variants(event) ||
        mode < 0 || mode > 2)
        __builtin_trap();
    // Odd events answer 1 and even ones 0, so the engine meets both answers.
    return event & 1;
}
void duck(int, int d, int, int)
{
    if (d < 0 || d > 100)
        __builtin_trap();
}

uint8_t byte(size_t i)
{
    // Positions wrap round, so a short input still drives all 300 ticks. An empty one gets a fixed
    // pattern instead of a division by zero.
    return inputsize ? input[i % inputsize] : uint8_t(i * 37);
}
int32_t word(size_t i)
{
    // Little-endian. Each byte is widened to unsigned first, so shifting the top one by 24 cannot
    // overflow a signed int.
    return int32_t(uint32_t(byte(i)) | uint32_t(byte(i + 1)) << 8 | uint32_t(byte(i + 2)) << 16 |
                   uint32_t(byte(i + 3)) << 24);
}

void setupmatch()
{
    pitch_init(2);
    for (int t = 0; t < 2; t++) {
        TeamRecord& team = matchteams[t];
        team = TeamRecord{};
        team.index = team.end = uint32_t(t);
        team.opponent = &matchteams[1 - t];
        team.playerCount = TEAM_PLAYERS;
        for (int i = 0; i < TEAM_PLAYERS; i++) {
            // Both teams share one flat array: team 1's first player sits at index TEAM_PLAYERS.
            PlayerRecord& p = matchplayers[t * TEAM_PLAYERS + i];
            p = PlayerRecord{};
            p.index = uint32_t(i);
            p.team = &team;
            team.players[i] = &p;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    // The static's initialiser runs setupmatch once per process. The state reset below is renewed
    // for every input.
    static bool ready = (setupmatch(), true);
    (void)ready;
    input = data;
    inputsize = size;
    matchstate = MatchState{};
    matchclock = MatchClock{};
    matchball = MatchBall{};
    matchsettings = MatchSettings{};
    matchsettings.matchtype = byte(1) % 8;
    matchsettings.weather = byte(2) % 5;
    rnd_seed(uint32_t(size));

    AudioHostCallbacks h{};
    h.free = freeblock;
    h.reserve = reserve;
    h.loadfile = loadfile;
    h.playsample = playsample;
    h.playpatch = playpatch;
    h.speechducking = duck;
    h.eventsamples = variants;
    h.playeventfor = say;
    AEV_clear();
    AEV_setmemoryhooks(h);
    AEV_setsoundhooks(h);
    AEV_setspeechhooks(h);
    AEV_load();
    // The size test comes first: it keeps both data[size - 1] and the copy inside the input. The
    // copy follows AEV_load so that loading cannot overwrite it.
    if (size >= sizeof(AudioEventParams) && (data[size - 1] & 1))
        memcpy(&aevparams, data, sizeof aevparams);
    AEV_reset();
    AEV_matchstart();
    // The remainder keeps its sign, so negative period lengths down to -99999 are tried too.
    matchclock.periodLength = word(3) % 100000;
    matchclock.periodKind = byte(7) % 5;
    AEV_periodstart();
    matchstate.phase = PHASE_OPENPLAY;
    matchclock.stepTicks = 1 + byte(8) % 3;

    for (size_t t = 0; t < 300; t++) {
        // Each tick starts nine bytes after the last, beyond a 16-byte head. The last starts at 16
        // + 9 * 299 = 2707. Words overlap, and some reach into the next tick's bytes.
        size_t at = 16 + 9 * t;
        matchclock.totalTicks += matchclock.stepTicks;
        matchclock.periodSeconds = int32_t(t * 7 % 3000);
        matchball.position = {word(at) % 5000, int16_t(word(at + 1)), word(at + 2) % 8000};
        matchball.bounceHeight = int16_t(word(at + 3));
        matchball.flags = byte(at + 4);
        // One byte does several jobs: its remainder picks the player, bit 7 makes him the owner,
        // bit 6 changes the phase, and some cases below reuse the low bits.
        uint8_t op = byte(at + 5);
        PlayerRecord* p = &matchplayers[op % MATCH_PLAYERS];
        matchball.owner = op & 0x80 ? p : nullptr;
        if (op & 0x40)
            matchstate.phase = byte(at + 6) % 22;
        AEV_tick();
        PitchPoint here = matchball.position;
        switch (byte(at + 7) % 12) {
        case 0:
            // When the byte is a multiple of 4 the state is forced into 184 to 187; otherwise the
            // byte itself is the state.
            p->state = byte(at + 8) % 4 == 0 ? 184 + byte(at) % 4 : byte(at + 8);
            p->action.kickClass = byte(at + 6) % 16;
            p->action.power = word(at + 3);
            p->steer.x = word(at) % 3000;
            p->steer.z = word(at + 2) % 6000;
            AEV_kicksfx(p);
            break;
        case 1:
            AEV_bouncesfx();
            break;
        case 2:
            AEV_tacklesfx(&here);
            AEV_fallsfx(&here);
            AEV_bumpsfx(&here);
            break;
        case 3:
            // The signed cast offers ids from -128 to 127, so negative ones are tried as well.
            AEV_playsfxat(&here, int8_t(byte(at + 8)));
            break;
        case 4:
            AEV_playcrowdsample(int8_t(byte(at + 8)));
            AEV_playcrowdsamplelater(int8_t(byte(at + 6)));
            break;
        case 5: {
            void (*cues[])() = {AEV_scenecue09, AEV_scenecue10, AEV_scenecue11, AEV_scenecue12, AEV_scenecue13,
                                AEV_scenecue14, AEV_scenecue15, AEV_scenecue16, AEV_scenecue26};
            cues[byte(at + 8) % 9]();
            break;
        }
        case 6:
            AEV_saynow(int16_t(word(at + 1)) % 1200, op & 1 ? p : nullptr);
            break;
        case 7:
            AEV_clearqueue();
            // Queues 0 to 23 lines after the clear, with ids from -1099 to 1099 and the player
            // given on odd turns only.
            for (int i = 0; i < byte(at + 8) % 24; i++)
                AEV_queuespeech(int16_t(word(at + size_t(i))) % 1100, byte(at + size_t(i)) & 1 ? 0x8000 : 600 + i,
                                i & 1 ? p : nullptr);
            AEV_sayqueued();
            break;
        case 8:
            aev.hold = op & 1;
            aev.release = op & 2 ? 1 : 0;
            AEV_speechcommit();
            break;
        case 9:
            aev.crowdLevel = word(at + 1);
            aev.scorelinePending = op & 1;
            aev.shotPending = op & 2 ? 1 : 0;
            AEV_duckforspeech();
            break;
        case 10:
            AEV_periodstart();
            break;
        default:
            // Selectors 11 and up do not exist beyond 11 itself, which jumps the clock by up to
            // 65535 ticks on top of the normal step.
            matchclock.totalTicks += word(at + 1) & 0xFFFF;
            break;
        }
    }
    // Freed while the hooks are still set, so blocks the engine gives back go through freeblock.
    AEV_free();
    AEV_resethooks();
    return 0;
}
