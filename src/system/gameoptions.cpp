// The options record: where each match settings word, option bit and
// option byte travels.
#include "system/gameoptions.h"

#include <cstdint>

#include "system/settings.h"

namespace {

// Words that carry a whole settings word.
struct SettingsWord {
    int word;
    int32_t MatchSettings::*field;
};
const SettingsWord SETTINGSWORDS[] = {
    {0, &MatchSettings::halflength},     {2, &MatchSettings::ruleword},        {5, &MatchSettings::gamespeed},
    {6, &MatchSettings::difficulty},     {17, &MatchSettings::refstrictness},  {19, &MatchSettings::subsallowed},
    {20, &MatchSettings::sprintenergy},  {21, &MatchSettings::exchangeword},   {23, &MatchSettings::goaltarget},
    {25, &MatchSettings::matchtype},     {26, &MatchSettings::weathereffects}, {27, &MatchSettings::pitchsize},
    {28, &MatchSettings::drawrule},      {30, &MatchSettings::dayornight},     {31, &MatchSettings::optionsword31},
    {32, &MatchSettings::nocommentary},
};

// Words that carry one option bit as 0 or 1.  Bits 3 to 7 go twice; the
// guest reads only the later copy.
struct FlagWord {
    int word;
    int bit;
    bool taken;
};
const FlagWord FLAGWORDS[] = {
    {7, 11, true},  {8, 6, false},  {9, 7, false},  {10, 4, false}, {11, 5, false}, {12, 3, false},
    {14, 1, true},  {15, 2, true},  {18, 0, true},  {22, 8, true},  {29, 9, true},  {34, 6, true},
    {35, 7, true},  {36, 4, true},  {37, 5, true},  {38, 3, true},
};

// Words that carry an option byte, widened with its sign.
struct ByteWord {
    int word;
    int8_t OptionBytes::*byte;
};
const ByteWord BYTEWORDS[] = {
    {3, &OptionBytes::kept45},  {13, &OptionBytes::kept48}, {16, &OptionBytes::kept14}, {24, &OptionBytes::kept33},
    {33, &OptionBytes::live45}, {39, &OptionBytes::live48}, {40, &OptionBytes::live14}, {41, &OptionBytes::live33},
};

constexpr int WORD_REPLAYS = 1;    // kept byte 37; its low bit is option bit 10
constexpr int WORD_WEATHER = 4;
constexpr int WORD_PACKETS = 42;   // 1 read, 2 write, 0 neither
constexpr int BIT_REPLAYS = 10;
constexpr uint32_t TAKENBITS = 0xFFF;       // bits 0-11 come from the host
constexpr uint32_t CLEAREDBITS = 0x3FE000;  // bits 13-21

// The range of each word a guest accepts; words not listed pass.
struct WordRange {
    int word;
    int32_t low, high;
};
const WordRange WORDRANGES[] = {
    {0, 0, 15},     // half length in minutes
    {4, 0, 4},      // weather
    {5, 0, 3},      // game speed
    {6, 0, 2},      // difficulty
    {17, 0, 100},   // referee strictness
    {19, 0, 9999},  // substitutions
    {20, 0, 1},     // sprint energy
    {25, 0, 6},     // match type
    {26, 0, 1},     // weather effects
    {27, 0, 5},     // pitch size
    {30, 0, 2},     // day or night
    {WORD_PACKETS, 0, 2},
};

bool inrange(int32_t v, int32_t low, int32_t high)
{
    return v >= low && v <= high;
}

// The first word out of its range, or -1.
int firstbadword(const GameOptions& o)
{
    for (const FlagWord& f : FLAGWORDS)
        if (!inrange(o.word[f.word], 0, 1))
            return f.word;
    for (const ByteWord& b : BYTEWORDS)
        if (!inrange(o.word[b.word], INT8_MIN, INT8_MAX))
            return b.word;
    if (!inrange(o.word[WORD_REPLAYS], INT8_MIN, INT8_MAX))
        return WORD_REPLAYS;
    for (const WordRange& r : WORDRANGES)
        if (!inrange(o.word[r.word], r.low, r.high))
            return r.word;
    return -1;
}

}  // namespace

void COMM_clearexchangebits(MatchSettings* m)
{
    m->optionbits &= ~CLEAREDBITS;
}

void COMM_filloptions(GameOptions* out, MatchSettings* m, const OptionBytes& bytes)
{
    *out = GameOptions{};
    for (const SettingsWord& s : SETTINGSWORDS)
        out->word[s.word] = m->*s.field;
    for (const FlagWord& f : FLAGWORDS)
        out->word[f.word] = (int32_t)(m->optionbits >> f.bit & 1);
    for (const ByteWord& b : BYTEWORDS)
        out->word[b.word] = bytes.*b.byte;
    out->word[WORD_REPLAYS] = bytes.kept37;
    out->word[WORD_WEATHER] = m->weather;
    out->word[WORD_PACKETS] = SESSION_getreadpackets() ? 1 : SESSION_getwritepackets() ? 2 : 0;
    COMM_clearexchangebits(m);
}

void COMM_packoptions(const GameOptions& in, uint8_t* out)
{
    for (int w = 0; w < GOPT_WORDS; w++)
        for (int i = 0; i < 4; i++)
            out[4 * w + i] = (uint8_t)((uint32_t)in.word[w] >> (8 * i));
}

int COMM_checkoptions(const void* data, int32_t length, GameOptions* out, int* badword)
{
    int bad = -1;
    GameOptions o{};
    if (!data || length != (int32_t)sizeof(GameOptions)) {
        if (badword)
            *badword = -1;
        return 0;
    }
    const auto* p = static_cast<const uint8_t*>(data);
    for (int w = 0; w < GOPT_WORDS; w++)
        o.word[w] = (int32_t)((uint32_t)p[4 * w] | (uint32_t)p[4 * w + 1] << 8 | (uint32_t)p[4 * w + 2] << 16 |
                              (uint32_t)p[4 * w + 3] << 24);
    bad = firstbadword(o);
    if (badword)
        *badword = bad;
    if (bad >= 0)
        return 0;
    *out = o;
    return 1;
}

void COMM_takeoptions(const GameOptions& in, MatchSettings* m, OptionBytes* bytes)
{
    for (const SettingsWord& s : SETTINGSWORDS)
        m->*s.field = in.word[s.word];
    uint32_t bits = m->optionbits & ~TAKENBITS;
    for (const FlagWord& f : FLAGWORDS)
        if (f.taken)
            bits |= (uint32_t)(in.word[f.word] & 1) << f.bit;
    const int32_t replays = in.word[WORD_REPLAYS] & 1;
    bits |= (uint32_t)replays << BIT_REPLAYS;
    m->optionbits = bits;
    for (const ByteWord& b : BYTEWORDS)
        bytes->*b.byte = (int8_t)in.word[b.word];
    bytes->kept37 = (int8_t)((bytes->kept37 & ~1) | replays);
    m->weather = (uint8_t)in.word[WORD_WEATHER];
    SESSION_setreadpackets(0);
    SESSION_setwritepackets(0);
    if (in.word[WORD_PACKETS] == 1)
        SESSION_setreadpackets(1);
    else if (in.word[WORD_PACKETS] == 2)
        SESSION_setwritepackets(1);
    COMM_clearexchangebits(m);
}
