// The football database of the sample set: 84 invented clubs with their
// squads, in the English and the German edition (the same records; the
// group names differ), written by the database's own image writer.
//
// Teams 1-20 play the first division (group 1), 21-38 the second (group
// 2), 39-80 are the continental clubs the cups name (groups 11-16 under
// the parent group 10), 81-84 the custom-team slots (group 19).  Group 20
// holds the two divisions as subgroups.
#include <cstdio>
#include <string>
#include <vector>

#include "database/fcdb.h"
#include "database/fcdbbuild.h"
#include "database/tmngsheet.h"
#include "mkdata.h"

namespace {

// A small fixed generator: the same data on every run.
struct Rng {
    uint32_t s;
    uint32_t next()
    {
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    }
    int range(int lo, int hi) { return lo + (int)(next() % (uint32_t)(hi - lo + 1)); }
};

int clampi(int v, int lo, int hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

const char* const PREFIXES[21] = {"Kal", "Mor", "Vel", "Tarn", "Bren", "Ost", "Lun",
                                  "Har", "Sel", "Dun", "Fen", "Gar", "Ash", "Row",
                                  "Pel", "Quin", "Rav", "Stow", "Thal", "Wyn", "Ebb"};
const char* const SUFFIXES[10] = {"by", "ford", "ton", "wick", "mouth", "dale", "holm", "stead", "field", "burg"};
const char* const CLUBKINDS[10] = {"United", "City",     "Athletic", "Rovers", "Albion",
                                   "Wanderers", "Town", "Harriers", "Rangers", "Olympic"};
const char* const CONTINENTAL[7] = {"Sporting", "Real", "Dynamo", "Olympique", "Atletico", "Union", "Racing"};
const char* const COUNTRIES[6] = {"Velmaria", "Ostland", "Tarvonia", "Brennia", "Lunegard", "Sellavia"};

const char* const SYLLABLES1[24] = {"Ab", "Bar", "Cor", "Dal", "Ek", "Fen", "Gor", "Hal", "Ist", "Jor", "Kel", "Lom",
                                    "Mar", "Nor", "Ol", "Pet", "Ras", "Sol", "Tor", "Ul", "Var", "Wel", "Yor", "Zan"};
const char* const SYLLABLES2[16] = {"an", "sen", "ley", "ton", "ski", "berg", "ez", "ini",
                                    "ov", "son", "well", "ard", "ich", "ero", "mann", "ak"};
const char* const SYLLABLES3[8] = {"", "", "", "er", "is", "o", "en", "a"};

// Team strength classes of the competition's simulated results: 20 the
// strongest, 1 the weakest, every other team 10.
int strengthclass(int id)
{
    static const int table[][2] = {
        {9, 20},  {1, 19},  {4, 18},  {7, 17},  {16, 16}, {2, 15},  {8, 14},  {15, 13}, {19, 12}, {10, 11},
        {20, 10}, {11, 9},  {13, 8},  {6, 7},   {5, 6},   {17, 5},  {14, 4},  {18, 3},  {12, 2},  {3, 1},
        {21, 20}, {29, 19}, {36, 18}, {28, 17}, {38, 16}, {22, 15}, {27, 14}, {35, 12}, {30, 11}, {33, 10},
        {31, 9},  {37, 8},  {25, 7},  {32, 5},  {26, 4},  {24, 3},  {34, 2},  {23, 1},  {43, 20}, {50, 19},
    };
    for (const auto& row : table)
        if (row[0] == id)
            return row[1];
    return 10;
}

std::string town(int id)
{
    int k = id - 1;
    return std::string(PREFIXES[k % 21]) + SUFFIXES[(k / 21 + 3 * (k % 21)) % 10];
}

std::string upper(const std::string& s)
{
    std::string u = s;
    for (char& c : u)
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 'a' + 'A');
    return u;
}

struct TeamPlan {
    FcdbBuildTeam team;
    std::vector<FcdbBuildPlayer> players;
};

// Colours a team's away kit may take: not its home colour, nor one that
// clashes with it.
uint8_t awaycolour(uint8_t home, Rng& rng)
{
    for (int tries = 0;; tries++) {
        int c = (home + 7 + rng.range(0, 8) + tries) % 23;
        if (!FCDB_coloursClash(home, c))
            return (uint8_t)c;
    }
}

void names(FcdbBuildTeam& t, int id)
{
    std::string tn = town(id);
    if (id <= 38) {
        t.name = tn + " " + CLUBKINDS[(id * 3) % 10];
        t.shortName = tn;
    } else if (id <= 80) {
        t.name = std::string(CONTINENTAL[id % 7]) + " " + tn;
        t.shortName = tn;
    } else {
        t.name = "Custom Team " + std::to_string(id - 80);
        t.shortName = "Custom " + std::to_string(id - 80);
    }
    t.shortCode = id > 80 ? "CUS" + std::to_string(id - 80) : upper(tn.substr(0, 3)) + (char)('A' + (id - 1) / 21);
}

std::string surname(Rng& rng)
{
    // One draw a statement: the operands of + are evaluated in no set
    // order, and the names must not depend on the compiler.
    const int first = rng.range(0, 23);
    const int second = rng.range(0, 15);
    const int third = rng.range(0, 7);
    std::string s = std::string(SYLLABLES1[first]) + SYLLABLES2[second] + SYLLABLES3[third];
    // A few names begin with a letter of the upper half of the character set.
    if (rng.range(0, 40) == 0)
        s[0] = (char)(uint8_t)(rng.range(0, 1) ? 0xC9 : 0xD6);
    return s.substr(0, 14);
}

// A player's strengths by his line, added to his base before the random
// spread.  The match reads a0 marking, a1 accuracy and turning, a2 heading,
// a3 passing turns, a4 touch, a5 control (and, with a11, a keeper's
// reflexes), a6 stamina, a7 kick power, a8 crossing, a9 nothing, a10 shot
// distance, a11 shooting, a12 speed, a13 challenging, a14 tackling (a
// keeper's positioning), a15 a keeper's speed in his box, a16 turn rate.
// Each row sums to zero over the ten attributes the player rating counts
// and over the other seven, so ratings and team strengths stay as they were.
int profile(int position, int attribute)
{
    static const int8_t rows[4][FCDB_ATTRIBUTES] = {
        // a0 a1  a2  a3  a4  a5  a6  a7  a8  a9 a10 a11 a12 a13 a14 a15 a16
        {-2, 0, 0, -1, 0, 3, 0, 1, -2, -2, -3, 3, -1, -1, 3, 2, 0},   // goalkeeper
        {3, 0, 3, -1, -1, -2, 1, 1, 0, -2, -2, -3, -1, 2, 3, -1, 0},  // sweeper and defence
        {-1, 2, -2, 3, 1, 1, 2, 0, 2, -1, -2, -1, -1, -1, -2, 0, 0},  // midfield
        {-3, 0, 2, -1, 1, 2, -2, 1, -1, 0, 3, 3, 2, -3, -4, 0, 0},    // attack
    };
    const int line = position == 0 ? 0 : position <= 6 ? 1 : position <= 11 ? 2 : 3;
    return rows[line][attribute];
}

FcdbBuildPlayer player(int id, int position, bool starter, int cls, int nation, Rng& rng)
{
    FcdbBuildPlayer p{};
    FcdbPlayerFields& f = p.fields;
    f.id = (uint16_t)id;
    // Every player has a recorded name: his id (below 4096).
    f.nameSpeech = (uint16_t)id;
    f.playerFlag = starter;
    f.position = (uint8_t)position;
    f.codeK = (uint8_t)rng.range(18, 34);
    f.codeL = (uint8_t)rng.range(0, 3);
    f.codeM = (uint8_t)rng.range(168, 197);
    f.codeN = (uint8_t)rng.range(62, 92);
    f.nationality = (uint8_t)(rng.range(0, 5) ? nation : rng.range(1, 7));
    f.initial = (uint8_t)('A' + rng.range(0, 25));
    const int cmax[7] = {3, 3, 8, 3, 13, 6, 3};
    for (int i = 0; i < 7; i++)
        f.c[i] = (uint8_t)rng.range(0, cmax[i]);
    int base = 5 + cls * 7 / 20 + (starter ? 1 : 0);
    for (int i = 0; i < FCDB_ATTRIBUTES; i++)
        f.attributes[i] = (uint8_t)clampi(base + profile(position, i) + rng.range(-2, 2), 1, 15);
    f.codeQ = (uint8_t)clampi(30 + cls * 4 + (starter ? 8 : 0) + rng.range(-6, 6), 1, 127);
    p.surname = surname(rng);
    return p;
}

TeamPlan plan(int id)
{
    TeamPlan t{};
    Rng rng{(uint32_t)id * 2654435761u + 12345u};
    FcdbTeamFields& f = t.team.fields;
    names(t.team, id);
    int cls = strengthclass(id);
    int nation = id <= 38 || id > 80 ? 1 : 2 + (id - 39) / 7;
    f.id = (uint16_t)id;
    f.nameSpeech = (uint8_t)id;   // every team's name is recorded
    f.nationCode = (uint8_t)nation;
    f.isClub = 1;
    f.codeZ = (uint8_t)(id % 4);
    f.codeD = (uint8_t)(id % 5);                // style
    f.codeE = (uint8_t)((id * 7) % 14);         // default formation, an eleven
    f.codeF = (uint8_t)rng.range(0, 15);
    f.codeG = (uint8_t)rng.range(0, 15);
    f.codeH = (uint8_t)rng.range(0, 15);
    f.codeI = (uint8_t)rng.range(0, 15);
    f.homeKit1 = (uint16_t)((id * 37) % 512);
    f.homeKit2 = (uint16_t)((id * 53 + 7) % 512);
    f.awayKit1 = (uint16_t)((id * 71 + 3) % 512);
    f.awayKit2 = (uint16_t)((id * 89 + 11) % 512);
    // Every twelfth team shares its first home colour.
    f.homeColours[0] = (uint8_t)(id % 12 * 2 % 23);
    f.homeColours[1] = (uint8_t)rng.range(0, 22);
    f.homeColours[2] = (uint8_t)rng.range(0, 22);
    f.awayColours[0] = awaycolour(f.homeColours[0], rng);
    f.awayColours[1] = (uint8_t)rng.range(0, 22);
    f.awayColours[2] = (uint8_t)rng.range(0, 22);
    // Derbies: each names the other through team word B.
    static const int derbies[][2] = {{3, 4}, {11, 12}, {21, 22}, {39, 40}};
    for (const auto& d : derbies) {
        if (d[0] == id)
            f.teamWordB = (uint16_t)d[1];
        if (d[1] == id)
            f.teamWordB = (uint16_t)d[0];
    }

    // The eleven on the used places of the default formation, then the
    // substitutes: a second goalkeeper and one for every line.
    FormationPlace places[TMNG_PLACES] = {};
    TMNG_setRowFlags(TMNG_formations[f.codeE], places);
    int squad = 16 + id % 3;
    int next = 1;
    int defence = -1, midfield = -1, attack = -1;
    const uint8_t starterShirts[TMNG_PLACES] = {1, 5, 2, 4, 6, 3, 14, 7, 8, 10, 16, 11, 17, 18, 9, 19, 20};
    for (int place = 0; place < TMNG_PLACES; place++) {
        if (!places[place].used)
            continue;
        FcdbBuildPlayer p = player(id * 20 + next++, place, true, cls, nation, rng);
        p.fields.shirtNumber = starterShirts[place];
        t.players.push_back(p);
        if (place >= 2 && place <= 6 && defence < 0)
            defence = place;
        if (place >= 7 && place <= 11 && midfield < 0)
            midfield = place;
        if (place >= 12 && attack < 0)
            attack = place;
    }
    const int subs[7] = {0, defence, midfield, attack, midfield, defence, attack};
    for (int k = 0; (int)t.players.size() < squad; k++) {
        FcdbBuildPlayer p = player(id * 20 + next++, subs[k], false, cls, nation, rng);
        p.fields.shirtNumber = (uint8_t)(k == 0 ? 13 : 21 + k);
        t.players.push_back(p);
    }
    // A few squads have a shirt number twice or none at all.
    if (id % 7 == 0)
        t.players.back().fields.shirtNumber = 0;
    if (id % 11 == 5)
        t.players[t.players.size() - 2].fields.shirtNumber = t.players[1].fields.shirtNumber;
    f.squadCount = (uint8_t)t.players.size();
    for (size_t i = 0; i < t.players.size(); i++)
        f.squad[i] = t.players[i].fields.id;
    return t;
}

struct Database {
    std::vector<FcdbBuildGroup> groups;
    std::vector<FcdbBuildTeam> teams;
    std::vector<FcdbBuildPlayer> players;
};

std::vector<uint16_t> ids(int first, int last)
{
    std::vector<uint16_t> v;
    for (int i = first; i <= last; i++)
        v.push_back((uint16_t)i);
    return v;
}

Database database(bool german)
{
    Database d;
    auto group = [&d](int id, uint8_t sub, std::vector<uint16_t> items, const char* en, const char* de, bool g) {
        d.groups.push_back(FcdbBuildGroup{(uint16_t)id, 0, sub, 0, items, g ? de : en});
    };
    group(1, 0, ids(1, 20), "Premier Division", "Erste Liga", german);
    group(2, 0, ids(21, 38), "First Division", "Zweite Liga", german);
    group(10, 1, ids(11, 16), "Continental Clubs", "Vereine des Kontinents", german);
    for (int c = 0; c < 6; c++)
        group(11 + c, 0, ids(39 + 7 * c, 45 + 7 * c), COUNTRIES[c], COUNTRIES[c], german);
    group(19, 0, ids(81, 84), "Custom Teams", "Eigene Teams", german);
    group(20, 1, {1, 2}, "Home Leagues", "Heimische Ligen", german);
    for (int id = 1; id <= 84; id++) {
        TeamPlan t = plan(id);
        d.teams.push_back(t.team);
        d.players.insert(d.players.end(), t.players.begin(), t.players.end());
    }
    return d;
}

} // namespace

std::vector<MkSpokenName> mkfcdb_teamnames()
{
    std::vector<MkSpokenName> v;
    for (const FcdbBuildTeam& t : database(false).teams)
        v.push_back(MkSpokenName{t.fields.nameSpeech, t.name, t.shortName});
    return v;
}

std::vector<mkkit::TeamKits> mkfcdb_kits()
{
    std::vector<mkkit::TeamKits> v;
    for (const FcdbBuildTeam& t : database(false).teams) {
        const FcdbTeamFields& f = t.fields;
        mkkit::TeamKits k{f.homeKit1, f.homeKit2, f.awayKit1, f.awayKit2, {}, {}};
        for (int i = 0; i < 3; ++i)
            k.homeColours[i] = f.homeColours[i], k.awayColours[i] = f.awayColours[i];
        v.push_back(k);
    }
    return v;
}

std::vector<MkSpokenName> mkfcdb_playernames()
{
    std::vector<MkSpokenName> v;
    for (const FcdbBuildPlayer& p : database(false).players)
        v.push_back(MkSpokenName{p.fields.nameSpeech, p.surname, std::string(1, char(p.fields.initial)) + " " + p.surname});
    return v;
}

bool mkfcdb(const std::string& dir)
{
    struct Edition {
        bool german;
        const char* main;
        const char* teams;
        const char* players;
    };
    const Edition editions[2] = {
        {false, "fcdbeng.dbi", "fcdbteng.dbi", "fcdbpeng.dbi"},
        {true, "fcdbger.dbi", "fcdbtger.dbi", "fcdbpger.dbi"},
    };
    for (const Edition& e : editions) {
        Database d = database(e.german);
        FcdbBuiltImages im = FCDB_buildImages(d.groups, d.teams, d.players);
        std::string base = dir + "/dataingame/";
        if (!mkdata_write(base + e.main, im.main) || !mkdata_write(base + e.teams, im.teamText) ||
            !mkdata_write(base + e.players, im.playerText))
            return false;
    }
    return true;
}
