// The engine's parameter block: gaps, levels, thresholds and volumes that
// tune the crowd, the chants and the effect samples.  The block is the
// 474-byte little-endian file "audsfx.w"; the values built into the program
// stand in while the file is missing or does not hold together.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the parameter block is read in place");

#pragma pack(push, 1)
// A random value in a range is min + r mod (max - min + 1).
struct AevRange {
    uint32_t min;
    uint32_t max;
};

struct AudioEventParams {
    AevRange chantFirstDelay0;         // ticks, crowd mode 0
    AevRange chantGap;                 // ticks after a chant, crowd modes 0 and 1
    AevRange chantFadeIn;              // 1/60 s
    AevRange chantHold1;               // 1/60 s, crowd mode 1, after a goal and at half-time
    AevRange chantFadeOut;             // 1/60 s
    AevRange chantGoalDelay;           // ticks, crowd mode 1
    AevRange chantFirstDelay3;         // ticks, crowd mode 3
    AevRange chantHold0;               // 1/60 s, crowd mode 0
    AevRange chantHold3;               // 1/60 s, crowd mode 3
    uint16_t chantVolume;              // percent
    uint16_t unused74;
    AevRange crowdSampleInterval12;    // ticks, crowd modes 1 and 2
    AevRange crowdSampleFirst3;        // ticks, crowd mode 3
    AevRange crowdSampleInterval3;     // ticks, crowd mode 3
    AevRange crowdSampleLead0;         // ticks, crowd mode 0
    uint16_t crowdSampleLevel;         // percent
    uint16_t unused110;
    AevRange chatterInterval[8];       // ticks, by ball zone
    uint16_t chatterNearLow;           // chatter levels at the centre line ...
    uint16_t chatterNearHigh;
    uint16_t chatterFarLow;            // ... and a pitch length away
    uint16_t chatterFarHigh;
    uint16_t chatterVolume;            // percent
    uint16_t unused186;
    int16_t chatterPanSpread;
    uint16_t unused190;
    uint16_t crowdStartLevel;          // percent
    uint8_t crowdCentreMiddle;         // crowd level at the centre line, centre of the pitch
    uint8_t crowdGoalMiddle;           // ... at the goal line, centre of the pitch
    uint8_t crowdCentreTouch;          // ... at the centre line, touchline
    uint8_t crowdGoalTouch;            // ... at the goal line, touchline
    uint16_t unused198;
    uint16_t reactionLevel[16];        // percent, by crowd reaction type
    uint16_t reactionScale;            // percent
    uint8_t reactionClass[16];         // interval class, by crowd reaction type
    uint16_t unused250;
    uint8_t sampleClass[56];           // interval class, by effect sample id
    int32_t shortKick[3];              // kick power thresholds
    int32_t longKick[3];
    int32_t bounceHeight[3];           // ball height thresholds T0 > T1 > T2
    int32_t headHeight[2];             // head height thresholds H0 > H1
    int32_t unused352;                 // read as a third head threshold by the header band
    uint16_t tackleGruntChance;        // percent
    uint16_t kickGruntChance;
    uint16_t kickGruntChanceAfter13;   // after a touch of kind 13
    uint16_t sampleVolume[55];         // base volume percent, by effect sample id
    uint16_t sampleScale;              // percent
};
#pragma pack(pop)

static_assert(sizeof(AudioEventParams) == 474);
static_assert(offsetof(AudioEventParams, chantVolume) == 72);
static_assert(offsetof(AudioEventParams, crowdSampleInterval12) == 76);
static_assert(offsetof(AudioEventParams, crowdSampleLevel) == 108);
static_assert(offsetof(AudioEventParams, chatterInterval) == 112);
static_assert(offsetof(AudioEventParams, chatterNearLow) == 176);
static_assert(offsetof(AudioEventParams, chatterPanSpread) == 188);
static_assert(offsetof(AudioEventParams, crowdStartLevel) == 192);
static_assert(offsetof(AudioEventParams, crowdCentreMiddle) == 194);
static_assert(offsetof(AudioEventParams, reactionLevel) == 200);
static_assert(offsetof(AudioEventParams, reactionScale) == 232);
static_assert(offsetof(AudioEventParams, reactionClass) == 234);
static_assert(offsetof(AudioEventParams, sampleClass) == 252);
static_assert(offsetof(AudioEventParams, shortKick) == 308);
static_assert(offsetof(AudioEventParams, longKick) == 320);
static_assert(offsetof(AudioEventParams, bounceHeight) == 332);
static_assert(offsetof(AudioEventParams, headHeight) == 344);
static_assert(offsetof(AudioEventParams, unused352) == 352);
static_assert(offsetof(AudioEventParams, tackleGruntChance) == 356);
static_assert(offsetof(AudioEventParams, sampleVolume) == 362);
static_assert(offsetof(AudioEventParams, sampleScale) == 472);

// Interval classes index this table of minimum gaps in ticks.
constexpr int AEV_INTERVALCLASSES = 26;
extern const uint32_t AEV_intervals[AEV_INTERVALCLASSES];

// The block built into the program.
const AudioEventParams& AEV_builtinparams();
// Whether a block read from a file holds together: every range has min <=
// max and spans less than 2^32 - 1, the bounce thresholds fall (T0 < 320,
// T2 >= 0) and so do the head thresholds (H0 < 160, H1 >= 0), the crowd
// levels at the centre line lie below those at the goal line, the pan
// spread is not negative and every interval class names a gap.  When not,
// 'why' says what is wrong.
bool AEV_paramsvalid(const AudioEventParams& p, const char** why);

// min + r mod (max - min + 1), r from the presentation generator.
uint32_t AEV_rangerandom(const AevRange& range);
// The gap of an interval class (0 for a class past the table).
uint32_t AEV_intervalgap(int cls);
