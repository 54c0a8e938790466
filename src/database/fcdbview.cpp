// Team and player views from the packed, edited and transfer records.
#include "database/fcdbview.h"

#include <cstring>

#include "cmn/fixdiv.h"
#include "cmn/fixmath.h"
#include "database/fcdb.h"
#include "database/fcdbstat.h"
#include "match/rnd.h"

namespace {

// Indexed by team id minus 1, so FCDB_stadiumOf must check the range 1..20 before reading it.
const uint8_t STADIUMS1TO20[20] = {0, 13, 19, 3, 12, 11, 4, 2, 1, 18, 5, 15, 9, 8, 6, 10, 7, 16, 17, 14};

// The colours each colour clashes with, ended by 255.
const uint8_t CLASHES[23][5] = {
    {1, 5, 255},       {0, 2, 4, 5, 255},   {1, 7, 22, 255},   {4, 6, 255},          {3, 5, 7, 255},
    {4, 0, 1, 2, 255}, {7, 255},            {6, 8, 3, 4, 255}, {7, 255},             {10, 255},
    {9, 11, 255},      {10, 255},           {13, 255},         {12, 14, 15, 255},    {13, 15, 18, 255},
    {13, 14, 18, 22, 255}, {17, 255},           {16, 18, 255},     {17, 15, 22, 255},    {20, 255},
    {19, 21, 255},     {20, 22, 255},       {2, 15, 18, 21, 255},
};

// Shirt numbers tried in order, by position code; ended by 0.
const uint8_t SHIRTKEEPER[] = {1, 12, 13, 16, 18, 20, 21, 22, 30, 33, 28, 29, 31, 32, 0};
// The lists overlap (13 stands in three of them), so a number found here is only a candidate until
// the squad's taken numbers have been checked.
const uint8_t SHIRTBACK[] = {2, 3, 4, 5, 6, 13, 14, 15, 16, 25, 26, 28, 29, 31, 32, 0};
const uint8_t SHIRTMIDFIELD[] = {6, 7, 8, 10, 4, 5, 14, 15, 16, 18, 28, 29, 31, 32, 0};
const uint8_t SHIRTOTHER[] = {9, 11, 7, 8, 10, 12, 13, 14, 15, 16, 17, 18, 19, 23, 24, 27, 29, 31, 32, 0};

// The result always ends in 0, which the caller's loop relies on to stop. Any code without its own
// case, whatever its value, gets SHIRTOTHER.
const uint8_t* shirtlist(int position)
{
    switch (position) {
    case 0:
        return SHIRTKEEPER;
    case 1:
    case 2:
    case 4:
    case 6:
        return SHIRTBACK;
    case 7:
    case 9:
    case 11:
        return SHIRTMIDFIELD;
    default:
        return SHIRTOTHER;
    }
}

// The ten attributes the rating uses.
const int RATED[10] = {1, 4, 6, 7, 8, 10, 11, 12, 13, 14};
// Percentages at the borders of ten monthly steps. The eleventh entry exists because
// FCDB_ratePlayer reads GROWTH[s + 1] with s up to 9.
const int GROWTH[11] = {0, 25, 40, 55, 65, 75, 84, 92, 100, 100, 100};
// Indexed by a month counted from 0. February always has 28 days here.
const int MONTHDAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Ranges of c1..c7.
const uint8_t CMAX[7] = {3, 3, 8, 3, 13, 6, 3};

// The comparison is made in 32 bits before narrowing, so 300 with a maximum of 99 gives 99 and not
// the 44 that a plain cast to a byte would leave.
uint8_t atmost(uint32_t v, uint32_t max)
{
    return (uint8_t)(v > max ? max : v);
}

// c1..c7 of a view by number 0..6.
uint8_t* cvalue(PlayerView* v, int i)
{
    uint8_t* const c[7] = {&v->c1, &v->c2, &v->c3, &v->c4, &v->c5, &v->c6, &v->c7};
    return c[i];
}

// Packed colours are 5 bits wide and can hold values up to 31. Limiting them here keeps out
// numbers beyond FCDB_COLOURMAX, for which FCDB_coloursClash looks up no list.
uint8_t colour(uint32_t v)
{
    return atmost(v, FCDB_COLOURMAX);
}

const FcdbTable& teams()
{
    return fcdbtables[FCDB_TTEAMS];
}
FcdbTable& transfers()
{
    return fcdbtables[FCDB_TTRANSFERS];
}

// A team index of a transfer entry; one past the teams table counts as none.
uint32_t teamindex(uint32_t v)
{
    return v != FCDB_NOTEAMINDEX && v >= teams().count ? FCDB_NOTEAMINDEX : v;
}
// The first team of an entry is the player's database team. It stays the same through later moves,
// while the second team, read by entryto, is where he plays now.
uint32_t entryfrom(uint32_t e)
{
    return teamindex(FCDB_transferFrom(e));
}
uint32_t entryto(uint32_t e)
{
    return teamindex(FCDB_transferTo(e));
}

// Id 0 means no team and is not looked up. An unknown id ends as the same value, so callers that
// must tell the two apart have to check the id beforehand.
uint32_t indexorNone(int teamId)
{
    int i = teamId ? FCDB_teamIndex(teamId) : -1;
    return i >= 0 ? (uint32_t)i : FCDB_NOTEAMINDEX;
}

// Is the player leaving the team of that index (his database team, and he
// plays elsewhere now)?
bool leaving(uint16_t playerId, uint32_t index)
{
    int i = FCDB_findTransfer(&transfers(), playerId, 1, index);
    return i >= 0 && entryto(fcdb_rd32(FCDB_recordAt(&transfers(), i))) != index;
}

} // namespace

// ---- Packed records ----

void FCDB_packTeamRecord(const FcdbTeamFields& f, uint8_t* r)
{
    memset(r, 0, FCDB_TEAMSIZE);
    uint32_t w0 = (f.id & 0x7FFu) | (f.teamWordB & 0x7FFu) << 11 | (uint32_t)f.nationCode << 22 |
                  (f.codeZ & 3u) << 30;
    uint32_t w1 = (f.codeD & 7u) | (f.codeE & 31u) << 3 | (f.isClub & 1u) << 8 | (f.homeKit1 & 511u) << 9 |
                  (f.homeKit2 & 511u) << 18 | (f.codeF & 31u) << 27;
    uint32_t w2 = (f.codeG & 31u) | (f.awayKit1 & 511u) << 5 | (f.awayKit2 & 511u) << 14 | (f.codeH & 31u) << 23;
    uint32_t w3 = (f.codeI & 31u) | (f.homeColours[0] & 31u) << 5 | (f.homeColours[1] & 31u) << 10 |
                  (f.homeColours[2] & 31u) << 15 | (f.awayColours[0] & 31u) << 20 | (f.awayColours[1] & 31u) << 25;
    // The third away colour goes here because w3 has only 2 bits left after 30 are used. The squad
    // count sits apart, at bit 24.
    uint32_t w4 = (f.awayColours[2] & 31u) | (f.squadCount & 31u) << 24;
    fcdb_wr32(r, w0);
    fcdb_wr32(r + 4, w1);
    fcdb_wr32(r + 8, w2);
    fcdb_wr32(r + 12, w3);
    fcdb_wr32(r + 16, w4);
    fcdb_wr32(r + 20, f.nameSpeech);
    // Both limits matter: the 5-bit count can say up to 31, while the record has room for
    // FCDB_RECORDSQUAD ids. Slots after the last player stay 0 from the memset.
    for (int i = 0; i < f.squadCount && i < FCDB_RECORDSQUAD; i++)
        fcdb_wr16(r + 24 + 2 * i, f.squad[i]);
}

FcdbTeamFields FCDB_unpackTeamRecord(const uint8_t* r)
{
    // Value initialisation leaves squad entries past the count at 0, as the loop below fills only
    // the counted ones.
    FcdbTeamFields f{};
    uint32_t w0 = fcdb_rd32(r), w1 = fcdb_rd32(r + 4), w2 = fcdb_rd32(r + 8), w3 = fcdb_rd32(r + 12),
             w4 = fcdb_rd32(r + 16);
    f.id = (uint16_t)fcdb_bits(w0, 0, 11);
    f.teamWordB = (uint16_t)fcdb_bits(w0, 11, 11);
    f.nationCode = (uint8_t)fcdb_bits(w0, 22, 8);
    f.codeZ = (uint8_t)fcdb_bits(w0, 30, 2);
    f.codeD = (uint8_t)fcdb_bits(w1, 0, 3);
    f.codeE = (uint8_t)fcdb_bits(w1, 3, 5);
    f.isClub = (uint8_t)fcdb_bits(w1, 8, 1);
    f.homeKit1 = (uint16_t)fcdb_bits(w1, 9, 9);
    f.homeKit2 = (uint16_t)fcdb_bits(w1, 18, 9);
    f.codeF = (uint8_t)fcdb_bits(w1, 27, 5);
    f.codeG = (uint8_t)fcdb_bits(w2, 0, 5);
    f.awayKit1 = (uint16_t)fcdb_bits(w2, 5, 9);
    f.awayKit2 = (uint16_t)fcdb_bits(w2, 14, 9);
    f.codeH = (uint8_t)fcdb_bits(w2, 23, 5);
    f.codeI = (uint8_t)fcdb_bits(w3, 0, 5);
    for (int i = 0; i < 3; i++)
        f.homeColours[i] = (uint8_t)fcdb_bits(w3, 5 + 5 * i, 5);
    f.awayColours[0] = (uint8_t)fcdb_bits(w3, 20, 5);
    f.awayColours[1] = (uint8_t)fcdb_bits(w3, 25, 5);
    f.awayColours[2] = (uint8_t)fcdb_bits(w4, 0, 5);
    f.squadCount = (uint8_t)fcdb_bits(w4, 24, 5);
    f.nameSpeech = (uint8_t)fcdb_bits(fcdb_rd32(r + 20), 0, 8);
    for (int i = 0; i < f.squadCount && i < FCDB_RECORDSQUAD; i++)
        f.squad[i] = fcdb_rd16(r + 24 + 2 * i);
    return f;
}

namespace {

// Nibble order of P3 and P4.
const int P3ATTR[8] = {14, 1, 2, 3, 4, 5, 6, 7};
const int P4ATTR[8] = {8, 15, 9, 16, 10, 11, 12, 13};

} // namespace

void FCDB_packPlayerRecord(const FcdbPlayerFields& f, uint8_t* r)
{
    memset(r, 0, FCDB_PLAYERSIZE);
    uint32_t p0 = (f.id & 0x3FFFu) | (f.nameSpeech & 0xFFFu) << 14 | (f.playerFlag & 1u) << 26 |
                  (f.position & 31u) << 27;
    uint32_t p1 = (f.codeK & 63u) | (f.codeL & 3u) << 6 | (uint32_t)f.codeM << 8 | (uint32_t)f.codeN << 16 |
                  (uint32_t)f.nationality << 24;
    // The widths of c[0]..c[6] are 2, 2, 4, 2, 4, 3 and 2 bits, and must match the cbits table in
    // FCDB_unpackPlayerRecord. Some can hold more than CMAX allows, so the limit is applied when a
    // view is filled, not here.
    uint32_t p2 = f.initial | (f.c[0] & 3u) << 8 | (f.c[1] & 3u) << 10 | (f.c[2] & 15u) << 12 |
                  (f.c[3] & 3u) << 16 | (f.c[4] & 15u) << 18 | (f.c[5] & 7u) << 22 | (f.c[6] & 3u) << 25 |
                  (f.attributes[0] & 15u) << 27;
    uint32_t p3 = 0, p4 = 0;
    for (int i = 0; i < 8; i++) {
        p3 |= (f.attributes[P3ATTR[i]] & 15u) << (4 * i);
        p4 |= (f.attributes[P4ATTR[i]] & 15u) << (4 * i);
    }
    uint32_t p5 = (f.codeQ & 127u) | (f.shirtNumber & 63u) << 7;
    fcdb_wr32(r, p0);
    fcdb_wr32(r + 4, p1);
    fcdb_wr32(r + 8, p2);
    fcdb_wr32(r + 12, p3);
    fcdb_wr32(r + 16, p4);
    fcdb_wr32(r + 20, p5);
}

FcdbPlayerFields FCDB_unpackPlayerRecord(const uint8_t* r)
{
    FcdbPlayerFields f{};
    uint32_t p0 = fcdb_rd32(r), p1 = fcdb_rd32(r + 4), p2 = fcdb_rd32(r + 8), p3 = fcdb_rd32(r + 12),
             p4 = fcdb_rd32(r + 16), p5 = fcdb_rd32(r + 20);
    f.id = (uint16_t)fcdb_bits(p0, 0, 14);
    f.nameSpeech = (uint16_t)fcdb_bits(p0, 14, 12);
    f.playerFlag = (uint8_t)fcdb_bits(p0, 26, 1);
    f.position = (uint8_t)fcdb_bits(p0, 27, 5);
    f.codeK = (uint8_t)fcdb_bits(p1, 0, 6);
    f.codeL = (uint8_t)fcdb_bits(p1, 6, 2);
    f.codeM = (uint8_t)fcdb_bits(p1, 8, 8);
    f.codeN = (uint8_t)fcdb_bits(p1, 16, 8);
    f.nationality = (uint8_t)fcdb_bits(p1, 24, 8);
    f.initial = (uint8_t)fcdb_bits(p2, 0, 8);
    // Start bit and width of each c value in the third word, the counterpart of the shifts in
    // FCDB_packPlayerRecord.
    const int cbits[7][2] = {{8, 2}, {10, 2}, {12, 4}, {16, 2}, {18, 4}, {22, 3}, {25, 2}};
    for (int i = 0; i < 7; i++)
        f.c[i] = (uint8_t)fcdb_bits(p2, cbits[i][0], cbits[i][1]);
    f.attributes[0] = (uint8_t)fcdb_bits(p2, 27, 4);
    for (int i = 0; i < 8; i++) {
        f.attributes[P3ATTR[i]] = (uint8_t)fcdb_bits(p3, 4 * i, 4);
        f.attributes[P4ATTR[i]] = (uint8_t)fcdb_bits(p4, 4 * i, 4);
    }
    f.codeQ = (uint8_t)fcdb_bits(p5, 0, 7);
    f.shirtNumber = (uint8_t)fcdb_bits(p5, 7, 6);
    return f;
}

// ---- Teams ----

int FCDB_teamIndex(int teamId)
{
    if (teamId < 0 || teamId > 0x7FF)
        return -1;
    return FCDB_findRecord(&teams(), (uint32_t)teamId, nullptr);
}

// Teams 21..80 share ten stadiums in turn: 21 gives 20, 30 gives 29, 31 gives 20 again. The 0 for
// other ids is also the stadium of team 1, so it does not signal failure.
int FCDB_stadiumOf(int teamId)
{
    if (teamId >= 1 && teamId <= 20)
        return STADIUMS1TO20[teamId - 1];
    if (teamId >= 21 && teamId <= 80)
        return 20 + (teamId - 21) % 10;
    if (teamId >= 81 && teamId <= 84)
        return 30;
    return 0;
}

namespace {

// Takes the recorded squad without the players who have left, then appends those whose transfer
// entry now points at this team, in table order. Only squad and squadCount are written, so the
// caller must clear the view if it needs the rest. Arrivals stop at FCDB_SQUADMAX.
void buildsquad(TeamView* v, const FcdbTeamFields& f, uint32_t index)
{
    int n = 0;
    for (int i = 0; i < f.squadCount && i < FCDB_RECORDSQUAD; i++)
        if (!leaving(f.squad[i], index))
            v->squad[n++] = f.squad[i];
    const FcdbTable& t = transfers();
    for (uint32_t i = 0; i < t.count && n < FCDB_SQUADMAX; i++) {
        uint32_t e = fcdb_rd32(FCDB_recordAt(&t, (int)i));
        uint16_t p = (uint16_t)FCDB_transferPlayer(e);
        // A player the database does not know, or one listed already,
        // is not added twice.
        if (entryto(e) == index && FCDB_indexOfId(p, n, v->squad) < 0 && FCDB_getPlayer(nullptr, p))
            v->squad[n++] = p;
    }
    v->squadCount = (uint8_t)n;
}

// Needs squad, squadCount and isClub to be set already. Players are read through FCDB_getPlayer,
// so edited attributes and shirt numbers count.
void shirtsandratings(TeamView* v)
{
    bool taken[100] = {};
    uint32_t lines[4] = {};
    uint32_t stats = 0, discipline = 0;
    for (int i = 0; i < v->squadCount; i++) {
        PlayerView p;
        // An unknown player becomes all zeros: he adds nothing to the lines but still divides
        // them, and he still gets a shirt number.
        if (!FCDB_getPlayer(&p, v->squad[i]))
            memset(&p, 0, sizeof p);
        int number = p.shirtNumber > 99 ? 0 : p.shirtNumber;
        // The first player in squad order keeps a number that several want. If two want 9 and the
        // second draws from SHIRTOTHER, he finds 9 taken and gets 11, unless that is gone too.
        // When the list is used up, 22 to 99 are tried in order. 0 means no number and is tested
        // on its own, so marking it as taken has no effect.
        if (number == 0 || taken[number]) {
            number = 0;
            for (const uint8_t* l = shirtlist(FCDB_getPlayerRole(&p, v)); *l && !number; l++)
                if (!taken[*l])
                    number = *l;
            for (int k = 22; k <= 99 && !number; k++)
                if (!taken[k])
                    number = k;
        }
        taken[number] = true;
        v->shirtNumbers[i] = (uint8_t)number;
        const uint8_t* a = p.attributes;
        // Each line adds four attribute values per player, two of the lines by counting a pair
        // twice. With attributes of at most 15, all four therefore share the scale 0..60 and can
        // be averaged together below.
        lines[0] += a[2] + a[7] + a[10] + a[11];
        lines[1] += 2 * (a[0] + a[12]);
        lines[2] += 2 * (a[15] + a[8]);
        lines[3] += a[3] + a[14] + a[13] + a[6];
        PlayerStatsView s;
        // The result can be ignored because a player without a record gives a view of zeros.
        FCDB_getPlayerStats(&s, v->squad[i]);
        stats += s.count;
        discipline += s.discipline;
    }
    uint32_t n = v->squadCount;
    uint32_t sum = 0;
    for (int k = 0; k < 4; k++) {
        // An empty squad rates 0.
        v->lineRating[k] = (uint8_t)(n ? (lines[k] + n / 2) / n : 0);
        sum += v->lineRating[k];
    }
    v->rating = (uint8_t)(n ? (sum + 2) / 4 : 0);
    v->statsTotal = (uint16_t)stats;
    v->disciplineTotal = (uint16_t)discipline;
}

// Does an edited name differ from the database one?  Only as many
// characters as the edited record keeps are compared, so storing a team
// or player whose database name is longer does not count as renaming it.
bool renamed(const char* edited, const char* base, size_t kept)
{
    return strncmp(edited, base, kept) != 0;
}

// The record's own fields and the squad; the rest of the view zero.
void fieldsandsquad(TeamView* view, const FcdbTeamFields& f, uint32_t index)
{
    memset(view, 0, sizeof *view);
    view->id = f.id;
    view->nationCode = f.nationCode;
    view->teamWordB = f.teamWordB;
    view->nameSpeech = f.nameSpeech;
    view->codeZ = f.codeZ;
    view->isClub = f.isClub;
    view->codeE = f.codeE;
    view->codeD = f.codeD;
    view->codeH = f.codeH;
    view->codeI = f.codeI;
    view->codeF = f.codeF;
    view->codeG = f.codeG;
    buildsquad(view, f, index);
}

} // namespace

// The cheaper form of FCDB_getTeam: no names, kits, shirt numbers or ratings, and the edited
// record is not consulted. Transfers do count, through the squad. A null view only asks whether
// the team exists.
int FCDB_getTeamFields(TeamView* view, int teamId)
{
    int index = FCDB_teamIndex(teamId);
    if (index < 0)
        return 0;
    if (view)
        fieldsandsquad(view, FCDB_unpackTeamRecord(FCDB_recordAt(&teams(), index)), (uint32_t)index);
    return 1;
}

// Builds the view in layers: the packed record and squad first, then numbers and ratings, the name
// texts, and last the edited record, which replaces kits and colours and possibly the names. A
// null view only tests that the team exists.
int FCDB_getTeam(TeamView* view, int teamId)
{
    int index = FCDB_teamIndex(teamId);
    if (index < 0)
        return 0;
    if (!view)
        return 1;
    FcdbTeamFields f = FCDB_unpackTeamRecord(FCDB_recordAt(&teams(), index));
    fieldsandsquad(view, f, (uint32_t)index);
    // Must follow fieldsandsquad, which clears the view and provides the squad this works on.
    shirtsandratings(view);
    if (const uint8_t* t = FCDB_teamTextAt(index)) {
        // The text record is three fixed fields of 6, 11 and 32 bytes, hence the offsets 0, 6 and
        // 17.
        FCDB_copyText(view->shortCode, (const char*)t, 6);
        FCDB_copyText(view->shortName, (const char*)t + 6, 11);
        FCDB_copyText(view->name, (const char*)t + 17, 32);
    }
    view->stadium = (uint8_t)FCDB_stadiumOf(teamId);

    FcdbTable* edits = &fcdbtables[FCDB_TEDITTEAMS];
    // A failed search passes its negative index on to FCDB_recordAt, and the null that comes back
    // is the sign that this team has no edits.
    const uint8_t* e = FCDB_recordAt(edits, FCDB_findRecord(edits, (uint32_t)teamId, nullptr));
    if (!e) {
        view->homeKit1 = f.homeKit1;
        view->homeKit2 = f.homeKit2;
        view->awayKit1 = f.awayKit1;
        view->awayKit2 = f.awayKit2;
        for (int i = 0; i < 3; i++) {
            view->homeColours[i] = colour(f.homeColours[i]);
            view->awayColours[i] = colour(f.awayColours[i]);
        }
        return 1;
    }
    // These positions must match the words FCDB_putTeam writes. The third home colour is at bit 23
    // and not next to the second, because single-bit flags lie between them.
    uint32_t e4 = fcdb_rd32(e + 4), e8 = fcdb_rd32(e + 8), e12 = fcdb_rd32(e + 12);
    view->homeKit1 = (uint16_t)fcdb_bits(e4, 0, 9);
    view->homeKit2 = (uint16_t)fcdb_bits(e4, 9, 9);
    view->awayKit1 = (uint16_t)fcdb_bits(e4, 21, 9);
    view->awayKit2 = (uint16_t)fcdb_bits(e8, 0, 9);
    view->homeColours[0] = colour(fcdb_bits(e8, 9, 5));
    view->homeColours[1] = colour(fcdb_bits(e8, 14, 5));
    view->homeColours[2] = colour(fcdb_bits(e8, 23, 5));
    for (int i = 0; i < 3; i++)
        view->awayColours[i] = colour(fcdb_bits(e12, 5 * i, 5));
    char name[18];
    FCDB_copyText(name, (const char*)e + 16, 18);
    // view->name still holds the database name here, so the comparison has to come before the
    // copies. An edited name replaces all three texts, the shorter ones being its beginning. The
    // database's nameSpeech belongs to the old name and is therefore cleared.
    if (renamed(name, view->name, 17)) {
        FCDB_copyText(view->name, name, 32);
        FCDB_copyText(view->shortCode, name, 6);
        FCDB_copyText(view->shortName, name, 11);
        view->nameSpeech = 0;
    }
    return 1;
}

// Skips the work for names and ratings. Returns the number of players, or -1 for an unknown team,
// so 0 is a genuine empty squad. Only that many entries of the array carry meaning, although all
// of it is written.
int FCDB_getSquad(int teamId, uint16_t squad[FCDB_SQUADMAX])
{
    int index = FCDB_teamIndex(teamId);
    if (index < 0)
        return -1;
    TeamView view;
    buildsquad(&view, FCDB_unpackTeamRecord(FCDB_recordAt(&teams(), index)), (uint32_t)index);
    memcpy(squad, view.squad, sizeof view.squad);
    return view.squadCount;
}

// Writes an edited record that FCDB_getTeam then prefers over the packed one. The squad is not
// stored, as that changes only through transfers. Returns 0 for a null view, an unknown team or
// when no record can be had. In that last case the view's colours have already been limited in
// place.
int FCDB_putTeam(TeamView* view, int teamId)
{
    if (!view || FCDB_teamIndex(teamId) < 0)
        return 0;
    for (int i = 0; i < 3; i++) {
        view->homeColours[i] = colour(view->homeColours[i]);
        view->awayColours[i] = colour(view->awayColours[i]);
    }
    view->flags[19] = colour(view->flags[19]);
    FcdbTable* edits = &fcdbtables[FCDB_TEDITTEAMS];
    uint8_t* r = FCDB_recordAt(edits, FCDB_findOrInsert(edits, (uint32_t)teamId));
    if (!r)
        return 0;
    const uint8_t* fl = view->flags;    // flag byte n is fl[n - 2]
    uint32_t w4 = (view->homeKit1 & 511u) | (view->homeKit2 & 511u) << 9 | (view->budget[2] & 1u) << 18 |
                  (view->stadium & 1u) << 19 | (fl[0] & 1u) << 20 | (view->awayKit1 & 511u) << 21;
    uint32_t w8 = (view->awayKit2 & 511u) | (uint32_t)view->homeColours[0] << 9 |
                  (uint32_t)view->homeColours[1] << 14 | (fl[8] & 1u) << 19 | (fl[9] & 1u) << 20 |
                  (fl[10] & 1u) << 21 | (uint32_t)view->homeColours[2] << 23;
    uint32_t w12 = (uint32_t)view->awayColours[0] | (uint32_t)view->awayColours[1] << 5 |
                   (uint32_t)view->awayColours[2] << 10;
    // These are flag numbers, not array positions, so 2 is subtracted for fl. Entry 3 is flag 20:
    // it is read from fl[18] and stored in bit 15 + 3 = 18.
    const int bits[12] = {13, 14, 15, 20, 21, 22, 23, 24, 25, 3, 4, 5};
    for (int i = 0; i < 12; i++)
        w12 |= (fl[bits[i] - 2] & 1u) << (15 + i);
    // The record may be an earlier edit of the same team. Without clearing, the end of a longer
    // old name would remain behind a shorter new one.
    memset(r, 0, FCDB_EDITTEAMSIZE);
    fcdb_wr32(r, (uint32_t)teamId & 0x7FF);
    fcdb_wr32(r + 4, w4);
    fcdb_wr32(r + 8, w8);
    fcdb_wr32(r + 12, w12);
    // At most 17 characters are kept and no terminator is written. FCDB_getTeam compares the same
    // 17, so an unchanged but longer database name is not mistaken for a new one.
    memcpy(r + 16, view->name, strnlen(view->name, 17));
    return 1;
}

// ---- Players ----

int FCDB_getPlayer(PlayerView* view, int playerId, int)
{
    if (playerId < 0 || playerId > 0x3FFF)
        return 0;
    const FcdbTable& players = fcdbtables[FCDB_TPLAYERS];
    int index = FCDB_findRecord(&players, (uint32_t)playerId, nullptr);
    if (index < 0)
        return 0;
    if (!view)
        return 1;
    FcdbPlayerFields f = FCDB_unpackPlayerRecord(FCDB_recordAt(&players, index));
    memset(view, 0, sizeof *view);
    view->id = f.id;
    view->nameSpeech = f.nameSpeech;
    view->nationality = f.nationality;
    view->codeK = f.codeK;
    view->codeL = f.codeL;
    view->codeM = f.codeM;
    view->codeN = f.codeN;
    view->codeQ = f.codeQ;
    view->playerFlag = f.playerFlag;
    view->basePosition = atmost(f.position, 16);
    uint32_t total = 0;
    // Summed from the packed record before edits are looked at, so the total does not follow
    // edited attributes. Attribute 14 is left out.
    for (int i = 0; i <= 16; i++)
        total += i == 14 ? 0 : f.attributes[i];
    view->attributeTotal = (uint16_t)total;
    // Attributes 15 and 16 have no place in the edited record and come from the database in both
    // cases. The other fifteen are filled in on either path below.
    view->attributes[15] = f.attributes[15];
    view->attributes[16] = f.attributes[16];
    const char* surname = FCDB_surnameAt(index);

    const FcdbTable* edits = &fcdbtables[FCDB_TEDITPLAYERS];
    const uint8_t* e = FCDB_recordAt(edits, FCDB_findRecord(edits, (uint32_t)playerId, nullptr));
    if (!e) {
        FCDB_copyText(view->surname, surname ? surname : "", 18);
        view->initial = (char)f.initial;
        view->position = view->basePosition;
        for (int i = 0; i < 7; i++)
            *cvalue(view, i) = atmost(f.c[i], CMAX[i]);
        for (int i = 0; i <= 14; i++)
            view->attributes[i] = f.attributes[i];
        view->shirtNumber = f.shirtNumber;
        return 1;
    }
    // The fields are scattered over four words, and each position must agree with the shifts in
    // FCDB_putPlayer.
    uint32_t e0 = fcdb_rd32(e), e1 = fcdb_rd32(e + 4), e2 = fcdb_rd32(e + 8), e3 = fcdb_rd32(e + 12);
    FCDB_copyText(view->surname, (const char*)e + 16, 15);
    view->initial = (char)e[31];
    view->position = atmost(fcdb_bits(e0, 23, 5), 16);
    // Seven bits can hold up to 127. A number above 99 becomes 0, which shirtsandratings treats as
    // no wish and replaces with a free number.
    uint32_t shirt = fcdb_bits(e0, 16, 7);
    view->shirtNumber = (uint8_t)(shirt > 99 ? 0 : shirt);
    const uint32_t c[7] = {fcdb_bits(e2, 28, 2), fcdb_bits(e3, 10, 2), fcdb_bits(e0, 28, 4), fcdb_bits(e0, 14, 2),
                           fcdb_bits(e1, 0, 4),  fcdb_bits(e1, 4, 4),  fcdb_bits(e3, 8, 2)};
    for (int i = 0; i < 7; i++)
        *cvalue(view, i) = atmost(c[i], CMAX[i]);
    uint8_t* a = view->attributes;
    a[12] = (uint8_t)fcdb_bits(e1, 8, 4);
    a[4] = (uint8_t)fcdb_bits(e1, 12, 4);
    a[10] = (uint8_t)fcdb_bits(e1, 16, 4);
    a[11] = (uint8_t)fcdb_bits(e1, 20, 4);
    a[1] = (uint8_t)fcdb_bits(e1, 24, 4);
    a[9] = (uint8_t)fcdb_bits(e1, 28, 4);
    a[0] = (uint8_t)fcdb_bits(e2, 0, 4);
    a[6] = (uint8_t)fcdb_bits(e2, 4, 4);
    a[13] = (uint8_t)fcdb_bits(e2, 8, 4);
    a[3] = (uint8_t)fcdb_bits(e2, 12, 4);
    a[8] = (uint8_t)fcdb_bits(e2, 16, 4);
    a[7] = (uint8_t)fcdb_bits(e2, 20, 4);
    a[5] = (uint8_t)fcdb_bits(e2, 24, 4);
    a[14] = (uint8_t)fcdb_bits(e3, 0, 4);
    a[2] = (uint8_t)fcdb_bits(e3, 4, 4);
    // The edited record keeps 14 characters of the surname, so only those decide whether it was
    // changed.
    if (renamed(view->surname, surname ? surname : "", 14))
        view->nameSpeech = 0;
    return 1;
}

// Stores the view as the player's edited record, which FCDB_getPlayer uses from then on. Values
// are limited in the caller's view too, even if no record can be had afterwards and 0 is returned.
int FCDB_putPlayer(PlayerView* view, int playerId)
{
    if (!view || !FCDB_getPlayer(nullptr, playerId))
        return 0;
    // The limits are needed for packing, not just for tidiness: the words below are built without
    // masks, so an attribute of 16 would set a bit in the next field.
    view->position = atmost(view->position, 16);
    view->shirtNumber = atmost(view->shirtNumber, 99);
    for (int i = 0; i < 7; i++)
        *cvalue(view, i) = atmost(*cvalue(view, i), CMAX[i]);
    for (uint8_t& a : view->attributes)
        a = atmost(a, 15);
    view->altPosition = 0;
    FcdbTable* edits = &fcdbtables[FCDB_TEDITPLAYERS];
    uint8_t* r = FCDB_recordAt(edits, FCDB_findOrInsert(edits, (uint32_t)playerId));
    if (!r)
        return 0;
    const uint8_t* a = view->attributes;
    uint32_t e0 = ((uint32_t)playerId & 0x3FFF) | (uint32_t)view->c4 << 14 | (uint32_t)view->shirtNumber << 16 |
                  (uint32_t)view->position << 23 | (uint32_t)view->c3 << 28;
    uint32_t e1 = (uint32_t)view->c5 | (uint32_t)view->c6 << 4 | (uint32_t)a[12] << 8 | (uint32_t)a[4] << 12 |
                  (uint32_t)a[10] << 16 | (uint32_t)a[11] << 20 | (uint32_t)a[1] << 24 | (uint32_t)a[9] << 28;
    uint32_t e2 = (uint32_t)a[0] | (uint32_t)a[6] << 4 | (uint32_t)a[13] << 8 | (uint32_t)a[3] << 12 |
                  (uint32_t)a[8] << 16 | (uint32_t)a[7] << 20 | (uint32_t)a[5] << 24 | (uint32_t)view->c1 << 28;
    uint32_t e3 = (uint32_t)a[14] | (uint32_t)a[2] << 4 | (uint32_t)view->c7 << 8 | (uint32_t)view->c2 << 10;
    memset(r, 0, FCDB_EDITPLAYERSIZE);
    fcdb_wr32(r, e0);
    fcdb_wr32(r + 4, e1);
    fcdb_wr32(r + 8, e2);
    fcdb_wr32(r + 12, e3);
    // The surname takes bytes 16 to 29 at most and the initial byte 31. Byte 30 stays 0 from the
    // memset and ends a surname of the full 14 characters.
    memcpy(r + 16, view->surname, strnlen(view->surname, 14));
    r[31] = (uint8_t)view->initial;
    return 1;
}

// Builds the whole team first, which means reading every player in it. For several players of one
// team, call FCDB_getTeam once and use the form that takes the view.
int FCDB_getPlayerInTeam(PlayerView* view, int playerId, int teamId)
{
    TeamView team;
    if (!FCDB_getPlayer(nullptr, playerId) || !FCDB_getTeam(&team, teamId))
        return 0;
    return FCDB_getPlayerInTeam(view, playerId, team);
}

int FCDB_getPlayerInTeam(PlayerView* view, int playerId, const TeamView& team)
{
    PlayerView p;
    if (!FCDB_getPlayer(&p, playerId))
        return 0;
    int i = FCDB_indexOfId((uint16_t)playerId, team.squadCount, team.squad);
    if (i < 0)
        return 0;
    // The number worn in the team replaces the player's own, since it may have been reassigned
    // when two players wanted the same one. The view is written only on success.
    p.shirtNumber = team.shirtNumbers[i];
    if (view)
        *view = p;
    return 1;
}

int FCDB_getPlayerRole(const PlayerView* player, const TeamView* team)
{
    return team->isClub ? player->position : player->altPosition;
}

// Leaves 60 percent of each rated attribute, rounded down: 15 becomes 9 and 9 becomes 5. It works
// in place, so a second call shrinks the values again.
void FCDB_scaleAttributes(PlayerView* view)
{
    for (int i : RATED)
        view->attributes[i] = (uint8_t)(6 * view->attributes[i] / 10);
}

// With day, month and year all 0 the attributes are rated as they stand. A date in the season
// first changes them in the view, so each dated call needs a freshly read one. The result is a
// percentage, or -1 for a null view.
int FCDB_ratePlayer(PlayerView* view, int day, int month, int year)
{
    if (!view)
        return -1;
    if (day || month || year) {
        int s = -1;
        // Months count from 0, and year is 0 or 1 within the season. August to December give steps
        // 0 to 4, January to May steps 5 to 9. Other dates leave s at -1 and the attributes
        // unchanged.
        if (year == 0 && month >= 7 && month <= 11)
            s = month - 7;
        else if (year == 1 && month >= 0 && month <= 4)
            s = month + 5;
        if (s >= 0) {
            day = day < 0 ? 0 : day > 31 ? 31 : day;
            // Interpolates between two month borders in 16.16 fixed point. Day 15 of month 9 is
            // step 2: about 0.48 of the way from 40 to 55, so g is near 47 and share near 0.47. An
            // attribute of 10 is scaled to 6 and gains 2 after rounding down, giving 8.
            Fixed part = fixdiv(day << 16, MONTHDAYS[month] << 16);
            Fixed g = (GROWTH[s] << 16) + fixmul((GROWTH[s + 1] - GROWTH[s]) << 16, part);
            Fixed share = fixdiv(g, 100 << 16);
            FCDB_scaleAttributes(view);
            for (int i : RATED) {
                int x = view->attributes[i];
                x += fixmul(x << 16, share) >> 16;
                // At full growth the scaled value doubles, so 15 goes to 9 and then to 18. The
                // limit brings it back into the range 0..15.
                view->attributes[i] = (uint8_t)(x < 0 ? 0 : x > 15 ? 15 : x);
            }
        }
    }
    int sum = 0;
    for (int i : RATED)
        sum += view->attributes[i];
    // Ten attributes of at most 15 add up to 150, so a perfect player rates 100.
    return sum * 100 / 150;
}

// ---- Transfers ----

int FCDB_findTransfer(const FcdbTable* table, int playerId, int byDatabaseTeam, uint32_t teamIndex)
{
    if (!table || !table->records)
        return -1;
    int pos = 0;
    int i = FCDB_findRecord(table, (uint32_t)playerId, &pos);
    for (; i >= 0 && (uint32_t)i < table->count; i++) {
        uint32_t e = fcdb_rd32(FCDB_recordAt(table, i));
        if (FCDB_transferPlayer(e) != (uint32_t)playerId)
            break;
        if ((byDatabaseTeam ? entryfrom(e) : entryto(e)) == teamIndex)
            return i;
    }
    return -1;
}

int FCDB_findTransferOut(int playerId, int teamId)
{
    int index = FCDB_teamIndex(teamId);
    return index < 0 ? -1 : FCDB_findTransfer(&transfers(), playerId, 1, (uint32_t)index);
}

// Returns 0 when allowed, 2 when the old team has 11 players or fewer, 3 when the new one is full,
// and 1 for any other refusal. What passes is a move from club to club, a call-up from no team (0)
// into a national team of the player's nationality, or a release from a national team to 0.
int FCDB_checkTransfer(int playerId, int fromTeamId, int toTeamId)
{
    if (FCDB_freeSlots(&transfers()) <= 0 || fromTeamId == toTeamId)
        return 1;
    TeamView from{}, to{};
    PlayerView player;
    if (!FCDB_getPlayer(&player, playerId))
        return 1;
    bool toStep3 = true;
    if (fromTeamId) {
        if (!FCDB_getTeam(&from, fromTeamId))
            return 1;
        if (from.squadCount <= 11)
            return 2;
        if (FCDB_indexOfId((uint16_t)playerId, from.squadCount, from.squad) < 0)
            return 1;
        if (!from.isClub) {
            if (toTeamId)
                return 1;
            // A release has no receiving team, so the checks on the new squad are skipped.
            toStep3 = false;
        } else if (!toTeamId) {
            return 1;
        }
    }
    if (toStep3 && toTeamId) {
        if (!FCDB_getTeam(&to, toTeamId))
            return 1;
        if (to.squadCount >= FCDB_SQUADMAX)
            return 3;
        if (FCDB_indexOfId((uint16_t)playerId, to.squadCount, to.squad) >= 0)
            return 1;
        if (!to.isClub) {
            if (fromTeamId || player.nationality != to.nationCode)
                return 1;
        } else if (!fromTeamId || !from.isClub) {
            return 1;
        }
    }
    // An entry that already starts at the old team, or already ends at the new one, would conflict
    // with the one to be written.
    if (FCDB_findTransfer(&transfers(), playerId, 1, indexorNone(fromTeamId)) >= 0)
        return 1;
    if (FCDB_findTransfer(&transfers(), playerId, 0, indexorNone(toTeamId)) >= 0)
        return 1;
    return 0;
}

// Keeps one entry per database team, however often the player moves. A to B is stored as A, B. A
// later move from B to C finds that entry by its current team and rewrites it as A, C. Going back
// to A removes it. Returns 0 when the move is refused or no record can be had.
int FCDB_recordTransfer(int playerId, int fromTeamId, int toTeamId)
{
    if (FCDB_checkTransfer(playerId, fromTeamId, toTeamId) != 0)
        return 0;
    FcdbTable* t = &transfers();
    uint32_t fromIndex = indexorNone(fromTeamId), toIndex = indexorNone(toTeamId);
    uint32_t home = fromIndex;
    int current = FCDB_findTransfer(t, playerId, 0, fromIndex);
    if (current >= 0)
        home = entryfrom(fcdb_rd32(FCDB_recordAt(t, current)));
    int i = FCDB_findTransfer(t, playerId, 1, home);
    if (i < 0)
        i = FCDB_insertRecord(t, (uint32_t)playerId);
    uint8_t* r = FCDB_recordAt(t, i);
    if (!r)
        return 0;
    // Player in bits 0..13, database team index from bit 14 and current team index from bit 23. An
    // existing entry is overwritten with the same home, so only its destination changes.
    fcdb_wr32(r, ((uint32_t)playerId & 0x3FFF) | home << 14 | toIndex << 23);
    FCDB_setStatsTeam(playerId, toTeamId);
    // Back at his database club: no entry needed.
    if (home == toIndex)
        FCDB_removeRecord(t, ((uint32_t)playerId & 0x3FFF) | home << 14);
    return 1;
}

// ---- Kits ----

int FCDB_coloursClash(int a, int b)
{
    if (a == b)
        return 1;
    auto lists = [](int x, int y) {
        if (x < 0 || x > FCDB_COLOURMAX)
            return false;
        for (int i = 0; i < 5 && CLASHES[x][i] != 255; i++)
            if (CLASHES[x][i] == y)
                return true;
        return false;
    };
    return lists(a, b) || lists(b, a);
}

// Looks only at the first colour of each kit. When the home colours clash, b changes if its away
// colour differs from a's home colour, otherwise a changes under the mirrored test, and otherwise
// both do if their away colours differ. If nothing helps, both stay in home kits. Example: homes 1
// and 5 clash; if b's away is also 1 and a's away is 3, a changes. The alternatives are tested for
// equality, not against the clash lists.
void FCDB_resolveKitClash(const TeamView* a, const TeamView* b, KitChoice* outA1, KitChoice* outB1,
                          KitChoice* outA2, KitChoice* outB2, KitChoice* outRandom)
{
    int ha = a->homeColours[0], hb = b->homeColours[0];
    int aa = a->awayColours[0], ab = b->awayColours[0];
    uint32_t ca = 0, cb = 0;
    if (FCDB_coloursClash(ha, hb)) {
        if (ha != ab)
            cb = 1;
        else if (aa != hb)
            ca = 1;
        else if (aa != ab)
            ca = cb = 1;
    }
    if (outA1)
        *outA1 = KitChoice{ca, ca ? a->awayKit1 : a->homeKit1};
    if (outB1)
        *outB1 = KitChoice{cb, cb ? b->awayKit1 : b->homeKit1};
    if (outA2)
        *outA2 = KitChoice{ca, ca ? a->awayKit2 : a->homeKit2};
    if (outB2)
        *outB2 = KitChoice{cb, cb ? b->awayKit2 : b->homeKit2};
    // A random number is drawn only when the caller asks for this result, so passing null leaves
    // the rnd_match sequence where it was.
    if (outRandom)
        *outRandom = KitChoice{(uint32_t)(rnd_match() & 1), 0};
}
