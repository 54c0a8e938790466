/*
 * Turns ball and player events into sample ids, volumes and host calls. Kicks, bounces, tackles,
 * falls and bumps pick an id and go through AEV_playsfxat, which drops a sample repeated too soon,
 * using the last-played ticks in aev.sfxTable, and scales the volume by the ball's height. Crowd
 * samples, weather samples and scene cues skip that gap and call aevhost directly. Variants are
 * drawn with rnd_show, so adding or reordering draws shifts the random sequence for later callers.
 */
#include "audio/aevsfx.h"

#include "audio/aev.h"
#include "audio/audparts.h"
#include "match/ball.h"
#include "match/pitch.h"
#include "match/rnd.h"
#include "match/team.h"

namespace {

constexpr int kBounceList[4] = {0, 1, 2, 0};
constexpr int kHeaderList[4] = {17, 18, 19, 20};
constexpr int kShortList[4] = {23, 24, 25, 0};
constexpr int kLongList[4] = {19, 20, 21, 0};
constexpr int kStingList[4] = {5, 6, 7, 8};

int32_t ballheight()
{
    return matchball.position.y > matchball.bounceHeight ? matchball.position.y : matchball.bounceHeight;
}

// 70 + 30 x (min(h, hi) - lo) / (hi - lo), the fraction in 16.16 and the
// result cut to 16 bits; 100 when the thresholds leave no span.
int32_t heightfactor(int32_t lo, int32_t hi)
{
    // Guards the division below against a zero or negative span.
    if (hi <= lo)
        return 100;
    int32_t h = ballheight();
    // Capped at hi but not at lo, so a ball under lo gives a negative fraction and a factor below
    // 70. With lo 100 and hi 300, height 200 gives 85 and height 0 gives 55.
    int64_t frac = ((int64_t)((h < hi ? h : hi)) - lo) * 65536 / ((int64_t)hi - lo);
    return (int16_t)(70 + ((30 * frac) >> 16));
}

int32_t samplefactor(int id)
{
    const int32_t* t = aevparams.bounceHeight;
    const int32_t* hh = aevparams.headHeight;
    switch (id) {
    case AEVSFX_BOUNCEHIGH:
        // Each bounce sample's span ends where the next higher one begins, so the factor climbs
        // from 70 to 100 within a band.
        return heightfactor(t[0], 320);
    case AEVSFX_BOUNCE:
        return heightfactor(t[1], t[0]);
    case AEVSFX_BOUNCELOW:
        return heightfactor(t[2], t[1]);
    case AEVSFX_HEADHIGH:
        return heightfactor(hh[0], 160);
    case AEVSFX_HEADLOW:
        return heightfactor(hh[1], hh[0]);
    default:
        return 100;
    }
}

// A volume in percent: a factor below nothing is silence.
int32_t percent(int64_t v)
{
    return v < 0 ? 0 : v > AEV_MAXVOLUME ? AEV_MAXVOLUME : (int32_t)v;
}

bool enginesample(int id)
{
    return id >= 0 && id < AEV_SAMPLES;
}

void atball(int id)
{
    AEV_playsfxat(&matchball.position, id);
}

// Band of a value against three falling thresholds: the first one it
// exceeds, 3 when none.
int band(int32_t v, const int32_t* thresholds)
{
    // The comparison is strict: against 300, 200, 100 a value of 200 gives band 2.
    for (int i = 0; i < 3; i++)
        if (v > thresholds[i])
            return i;
    return 3;
}

// The head thresholds as the header band reads them: the two words and the
// word after them.
int32_t headword(int i)
{
    return i < 2 ? aevparams.headHeight[i] : aevparams.unused352;
}

void grunt(const PitchPoint* at)
{
    // Draws ids 9 to 15; the scene cues draw from eight and can also reach 16.
    AEV_playsfxat(at, AEVSFX_GRUNT + rnd_show() % 7);
}

void tackleandgrunt(const PitchPoint* at)
{
    AEV_playsfxat(at, AEVSFX_TACKLE + rnd_show() % 3);
    if (rnd_show() % 100 < aevparams.tackleGruntChance)
        grunt(at);
}

int playlater()
{
    if (enginesample(aev.laterSample))
        AEV_playcrowdsample(aev.laterSample);
    return 1;
}

int netripple()
{
    atball(AEVSFX_NET);
    return 1;
}

bool beyondattackline(const PlayerRecord* p)
{
    if (!p->team)
        return false;
    uint32_t end = p->team->end & 1;
    // The line belonging to the other end; being past it means a larger z for end 0 and a smaller
    // z for end 1.
    int32_t line = pitchgeom.middleLine[1 - end];
    return end == 0 ? p->steer.z > line : p->steer.z < line;
}

// A cue's sample: its base volume x pct / 100 x 85 / 100, centred.
void cue(int id, int32_t pct)
{
    // Each division truncates in turn: base 80 at 65 percent is 52, then 44. The id is not
    // range-checked here, so callers must pass a valid one.
    int32_t v = (int32_t)((int64_t)aevparams.sampleVolume[id] * pct / 100 * 85 / 100);
    aevhost.playpatch(0, id, 0, v);
}

void playerbankcue()
{
    aevhost.playpatch(1, 0, 0, 51);
}

} // namespace

int32_t AEV_samplevolume(int id, int32_t factor)
{
    if (!enginesample(id))
        return 0;
    // Two truncating steps: base 70, factor 85 and scale 50 give 59, then 29.
    int64_t v = (int64_t)aevparams.sampleVolume[id] * factor / 100;
    return percent(v * aevparams.sampleScale / 100);
}

void AEV_playhalfscale(int id)
{
    if (enginesample(id))
        aevhost.playsample(id, percent((int64_t)aevparams.sampleVolume[id] * (aevparams.sampleScale / 2) / 100));
}

void AEV_playcrowdsample(int id)
{
    if (enginesample(id))
        aevhost.playsample(id, AEV_samplevolume(id, 100));
}

void AEV_playcrowdsamplelater(int id)
{
    // Only the id is kept, and playlater reads it when the timer runs, so a second request made
    // before then replaces the first.
    aev.laterSample = id;
    AEV_addtimer(playlater, 30);
}

void AEV_playsfxat(const PitchPoint*, int id)
{
    if (!aev.sfxTable || !enginesample(id))
        return;
    uint32_t now = AEV_now();
    // Unsigned subtraction keeps the gap right when the tick counter wraps. A refused play leaves
    // the stamp alone, so repeated requests do not prolong the silence.
    if (now - aev.sfxTable[id] < AEV_intervalgap(aevparams.sampleClass[id]))
        return;
    aev.sfxTable[id] = now;
    aevhost.playpatch(0, id, 0, AEV_samplevolume(id, samplefactor(id)));
}

void AEV_tacklesfx(const PitchPoint* position)
{
    tackleandgrunt(position);
}

void AEV_fallsfx(const PitchPoint* position)
{
    tackleandgrunt(position);
    AEV_playsfxat(position, AEVSFX_FALL);
}

void AEV_bumpsfx(const PitchPoint* position)
{
    AEV_playsfxat(position, AEVSFX_BUMP + rnd_show() % 5);
}

void AEV_bouncesfx()
{
    uint32_t h = aev.highestBall;
    // Cleared before the height test, so a bounce too low to be heard still starts a new
    // measurement.
    aev.highestBall = 0;
    if (h < 5)
        return;
    atball(kBounceList[band((int32_t)(h > 0x7FFFFFFF ? 0x7FFFFFFF : h), aevparams.bounceHeight)]);
}

void AEV_kicksfx(PlayerRecord* player)
{
    if (!player)
        return;
    uint32_t state = player->state;
    int kind = player->action.kickClass;
    int32_t power = player->action.power;
    // Tested first and left at once, so these kicks never start the net timer, a crowd reaction or
    // a grunt.
    if (state == 184 || state == 186 || state == 187 || kind == 9 || kind == 10) {
        atball(AEVSFX_KEEPERKICK);
        return;
    }
    int sample;
    PitchPoint at{player->steer.x, player->steer.y, player->steer.z};
    if (kind == 4) {
        int b = 0;
        while (b < 3 && !(headword(b) < 114))
            b++;
        sample = kHeaderList[b];
    } else if (kind == 2 || power < 480) {
        sample = kShortList[band(power, aevparams.shortKick)];
    } else if (pitch_inanybox(&at) && (matchball.flags & BALL_SHOTONGOAL) && power > 576) {
        // Reached only with power above 576, since weaker kicks were handled above or fall to the
        // long list; the net sound follows by timer.
        AEV_addtimer(netripple, 20);
        sample = AEVSFX_BOUNCEHIGH;
    } else {
        sample = kLongList[band(power, aevparams.longKick)];
    }
    // The header list also contains this id, so a header can be swapped here and can grunt below.
    if (sample == AEVSFX_KICKLONG && (rnd_show() & 1))
        sample = AEVSFX_KICKLONGALT;
    atball(sample);
    if (kind == 3 && beyondattackline(player) && audparts.crowdreact)
        audparts.crowdreact(9);
    if (sample == AEVSFX_KICKLONG || sample == AEVSFX_KICKLONGALT) {
        bool after13 = audparts.latesttouch && audparts.latesttouch(player) == 13;
        int chance = after13 ? aevparams.kickGruntChanceAfter13 : aevparams.kickGruntChance;
        if (rnd_show() % 100 < chance)
            grunt(&matchball.position);
    }
}

void AEV_scenecue09()
{
    cue(kStingList[rnd_show() % 4], 65);
}

void AEV_scenecue10()
{
    cue(AEVSFX_GRUNT + rnd_show() % 8, 90);
}

void AEV_scenecue11()
{
    cue(AEVSFX_GRUNT + rnd_show() % 8, 75);
}

void AEV_scenecue12()
{
    cue(AEVSFX_GRUNT + rnd_show() % 8, 60);
}

void AEV_scenecue13()
{
    cue(AEVSFX_BUMP + rnd_show() % 5, 65);
}

void AEV_scenecue14()
{
    playerbankcue();
}

void AEV_scenecue15()
{
    playerbankcue();
}

void AEV_scenecue16()
{
    playerbankcue();
}

void AEV_scenecue26() {}
