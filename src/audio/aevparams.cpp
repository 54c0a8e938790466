/*
 * Supplies the tuning values for the crowd, chants and effect samples, and the helpers that read
 * them. A block is either the built-in one, made once on first use, or one loaded elsewhere that
 * AEV_paramsvalid can check before use. At run time AEV_rangerandom turns a block's ranges into
 * waits and levels, and AEV_intervalgap turns its class numbers into minimum gaps.
 */
#include "audio/aevparams.h"

#include "match/rnd.h"

// Blocks store positions in this table, not ticks, so reordering or inserting entries would change
// the gaps of every block, as well as the G constants below. Class 0 means no minimum gap.
const uint32_t AEV_intervals[AEV_INTERVALCLASSES] = {0,   15,  20,  30,  40,  45,  60,  90,  120,
                                                     150, 180, 240, 300, 360, 420, 480, 540, 600,
                                                     660, 720, 780, 840, 900, 1200, 1500, 1800};

namespace {

// Interval classes of the gaps the built-in samples use.
constexpr uint8_t G0 = 0, G15 = 1, G30 = 3, G60 = 6;

// Pairs a class with its volume so that each sample's two values stay together; makebuiltin splits
// them into the block's separate arrays.
struct SampleDefault {
    uint8_t cls;
    uint16_t volume;
};

// Effect samples 0..52: minimum gap and base volume.
constexpr SampleDefault kSamples[53] = {
    {G30, 70}, {G30, 70}, {G30, 82}, {G60, 90}, {G30, 84}, {G30, 73}, {G30, 76}, {G30, 90},   // 0..7
    {G30, 90}, {G30, 43}, {G30, 43}, {G30, 43}, {G30, 43}, {G30, 43}, {G30, 43}, {G30, 43},   // 8..15
    {G30, 43}, {G30, 100}, {G30, 100}, {G30, 78}, {G30, 84}, {G30, 72}, {G60, 80}, {G30, 75}, // 16..23
    {G30, 90}, {G30, 75}, {G60, 90}, {G60, 90}, {G30, 70}, {G30, 70}, {G30, 52}, {G30, 89},   // 24..31
    {G30, 90}, {G30, 65}, {G0, 65}, {G0, 65}, {G60, 70}, {G30, 70}, {G60, 70}, {G60, 70},     // 32..39
    {G60, 70}, {G60, 70}, {G30, 90}, {G60, 65}, {G30, 75}, {G60, 90}, {G15, 80}, {G15, 80},   // 40..47
    {G15, 80}, {G15, 80}, {G15, 80}, {G15, 80}, {G15, 80},                                    // 48..52
};

AudioEventParams makebuiltin()
{
    // Zeroing first matters, because several entries are never assigned below. The last bounce and
    // head thresholds stay 0 this way, which gives the falling orders 96, 48, 0 and 32, 0 that
    // AEV_paramsvalid asks for.
    AudioEventParams p{};
    p.chantFirstDelay0 = {480, 1200};
    p.chantGap = {600, 1500};
    p.chantFadeIn = {240, 420};
    p.chantHold1 = {480, 900};
    p.chantFadeOut = {540, 840};
    p.chantGoalDelay = {240, 504};
    p.chantFirstDelay3 = {120, 300};
    p.chantHold0 = {540, 900};
    p.chantHold3 = {1080, 1500};
    p.chantVolume = 100;
    p.crowdSampleInterval12 = {600, 900};
    p.crowdSampleFirst3 = {870, 978};
    p.crowdSampleInterval3 = {240, 354};
    p.crowdSampleLead0 = {174, 258};
    p.crowdSampleLevel = 48;
    const AevRange chatter[8] = {{60, 240}, {60, 300}, {60, 300}, {180, 360},
                                 {180, 360}, {120, 480}, {120, 480}, {180, 480}};
    for (int i = 0; i < 8; i++)
        p.chatterInterval[i] = chatter[i];
    p.chatterNearLow = 30;
    p.chatterNearHigh = 60;
    p.chatterFarLow = 60;
    p.chatterFarHigh = 100;
    p.chatterVolume = 40;
    p.chatterPanSpread = 75;
    p.crowdStartLevel = 55;
    p.crowdCentreMiddle = 25;
    p.crowdGoalMiddle = 100;
    p.crowdCentreTouch = 40;
    p.crowdGoalTouch = 80;
    const uint16_t reactions[16] = {45, 45, 60, 40, 45, 60, 60, 40, 40, 45, 55, 55, 45, 70, 60, 60};
    for (int i = 0; i < 16; i++) {
        p.reactionLevel[i] = reactions[i];
        // Class 6 is 60 ticks, the shortest time between two reactions of the same type.
        p.reactionClass[i] = 6;
    }
    p.reactionScale = 70;
    // The block has room for 56 classes and 55 volumes; those past sample 52 keep class 0 and
    // volume 0.
    for (int i = 0; i < 53; i++) {
        p.sampleClass[i] = kSamples[i].cls;
        p.sampleVolume[i] = kSamples[i].volume;
    }
    p.shortKick[0] = 720;
    p.shortKick[1] = 480;
    p.longKick[0] = 1680;
    p.longKick[1] = 960;
    p.bounceHeight[0] = 96;
    p.bounceHeight[1] = 48;
    p.headHeight[0] = 32;
    p.tackleGruntChance = 90;
    p.kickGruntChance = 69;
    p.kickGruntChanceAfter13 = 80;
    p.sampleScale = 98;
    return p;
}

bool rangeok(const AevRange& r)
{
    // A span of 0xFFFFFFFF is refused because adding 1 to it, as the random draw does, would wrap
    // to 0.
    return r.min <= r.max && r.max - r.min < 0xFFFFFFFFu;
}

} // namespace

const AudioEventParams& AEV_builtinparams()
{
    // Built on the first call and kept for the whole run, so callers may hold on to the reference.
    static const AudioEventParams builtin = makebuiltin();
    return builtin;
}

// All checks run even after one fails, and a later failure replaces an earlier one, so 'why' names
// the last fault found. It is set to null for a good block, and may itself be null when the caller
// wants only the answer.
bool AEV_paramsvalid(const AudioEventParams& p, const char** why)
{
    const char* fault = nullptr;
    const AevRange* ranges[] = {&p.chantFirstDelay0, &p.chantGap,           &p.chantFadeIn,
                                &p.chantHold1,       &p.chantFadeOut,       &p.chantGoalDelay,
                                &p.chantFirstDelay3, &p.chantHold0,         &p.chantHold3,
                                &p.crowdSampleInterval12, &p.crowdSampleFirst3, &p.crowdSampleInterval3,
                                &p.crowdSampleLead0};
    for (const AevRange* r : ranges)
        if (!rangeok(*r))
            fault = "a range runs backwards or spans every value";
    for (const AevRange& r : p.chatterInterval)
        if (!rangeok(r))
            fault = "a chatter range runs backwards or spans every value";
    const int32_t* t = p.bounceHeight;
    // The order is strict, so equal thresholds fail too: 96, 48, 0 passes and 96, 96, 0 does not.
    if (!(t[0] > t[1] && t[1] > t[2] && t[2] >= 0 && t[0] < 320))
        fault = "the bounce heights do not fall from below 320 to 0 or more";
    const int32_t* h = p.headHeight;
    if (!(h[0] > h[1] && h[1] >= 0 && h[0] < 160))
        fault = "the head heights do not fall from below 160 to 0 or more";
    // Both pairs must rise towards the goal line, in the middle and at the touchline; equal levels
    // are refused.
    if (p.crowdCentreMiddle >= p.crowdGoalMiddle || p.crowdCentreTouch >= p.crowdGoalTouch)
        fault = "a centre-line crowd level is not below its goal-line level";
    if (p.chatterPanSpread < 0)
        fault = "the chatter pan spread is negative";
    // Covers all 56 entries, including those the built-in block leaves at 0.
    for (uint8_t c : p.sampleClass)
        if (c >= AEV_INTERVALCLASSES)
            fault = "an effect sample's interval class names no gap";
    for (uint8_t c : p.reactionClass)
        if (c >= AEV_INTERVALCLASSES)
            fault = "a crowd reaction's interval class names no gap";
    if (why)
        *why = fault;
    return fault == nullptr;
}

uint32_t AEV_rangerandom(const AevRange& range)
{
    // Drawn before the range is looked at, so each call takes exactly one value from the
    // generator, even when min equals max.
    uint32_t r = (uint32_t)rnd_show();
    if (range.max < range.min)
        return range.min;
    uint32_t span = range.max - range.min;
    // For 600 to 900 the span is 300, and r = 1000 gives 1000 mod 301 = 97, hence 697. The full
    // span is handled apart, since span + 1 would be 0 and the remainder a division by zero.
    return span == 0xFFFFFFFFu ? range.min + r : range.min + r % (span + 1);
}

uint32_t AEV_intervalgap(int cls)
{
    // The class is signed, so both ends are tested; a class outside the table yields 0, which lets
    // every repeat through.
    return cls >= 0 && cls < AEV_INTERVALCLASSES ? AEV_intervals[cls] : 0;
}
