// Ratings and the extra-team lookup.
#include "Frontend/ferate.h"

#include <cctype>

#include "Frontend/festate.h"
#include "database/fcdb.h"
#include "database/fcdbview.h"
#include "database/matchside.h"
#include "database/tourn.h"
#include "system/inputsvc.h"

// Rates players and teams in percent and matches a typed name against the built-in teams.
// FE_ratePlayer picks its source in a fixed order: the stored rating during a match, the bare
// attributes in the modes without a season, a rating by date for players outside the user squads,
// and otherwise the scaled attributes plus gains. FE_rateTeam averages those results over a squad.
// A nonzero FE_rawRating leaves out both the dated rating and the gains, but not the first two
// sources.
uint8_t FE_rawRating;

namespace {

// The built-in extra teams: a custom team given one of these names takes
// its players' names, one a squad place (keeper first).
const char* EXTRANAMES[FE_EXTRATEAMS][FCDB_RECORDSQUAD] = {
    {"Holtby", "Sarvela", "Pentreath", "Wrenfield", "Kettunen", "Mellander", "Delacroix", "Lindqvist", "Brennagh",
     "Takamori", "Morrow", "Ashdown", "Orsolya", "Calloway", "Ferrers", "Halonen", "Roukala", "Achterberg"},
    {"Stavold", "Brimlow", "Okonjo", "Varrick", "Teague", "Marsh", "Quenby", "Halloran", "Dettmar", "Fenwick",
     "Oyelaran", "Strand", "Lusk", "Ravenhill", "Pocklin", "Imrie", "Tarrant", "Welbourne"},
    {"Grimsdale", "Thorley", "Ambrose", "Baxendale", "Crowther", "Dunmore", "Eskdale", "Farrow", "Garside", "Hebden",
     "Ingleby", "Jagger", "Kilburn", "Lowther", "Micklethwaite", "Nuttall", "Ormerod", "Pickles"},
    {"Penhallow", "Trelawny", "Boscawen", "Carne", "Angove", "Rosewarne", "Tregear", "Polglase", "Kitto", "Nance",
     "Jewell", "Hocking", "Pascoe", "Treloar", "Chenoweth", "Trevaskis", "Opie", "Curnow"},
    {"Fellgate", "Harrowby", "Scarth", "Birkett", "Dawlish", "Moorcroft", "Tunstall", "Wythe", "Carrick", "Lindale",
     "Haverigg", "Ulpha", "Seathwaite", "Braithwaite", "Keld", "Askham", "Orton", "Tebay"},
    {"Nightingale", "Bramwell", "Coppice", "Dimmock", "Ellery", "Foxley", "Gosling", "Hatherley", "Ivory", "Jessop",
     "Kingsley", "Larkin", "Merriman", "Nettleton", "Oakes", "Pargeter", "Quarrie", "Rookwood"},
    {"Kettleby", "Pottinger", "Saucer", "Brewster", "Teasdale", "Hobday", "Ladle", "Spooner", "Crumpet",
     "Butterfield", "Muffet", "Scone", "Steeper", "Jugg", "Whisker", "Toasting", "Caddy", "Gravy"},
    {"Starling", "Halley", "Nova", "Orrery", "Quasar", "Zenith", "Lumen", "Parsec", "Meteor", "Vega", "Aurora",
     "Corona", "Eclipse", "Nebula", "Pulsar", "Perihelion", "Solstice", "Equinox"},
};

} // namespace

// Each record points at its team's row of EXTRANAMES, so the names are shared static data that a
// caller must not free.
FeExtraTeam FE_extraTeams[FE_EXTRATEAMS] = {
    {"Kesto Crew", EXTRANAMES[0]},        {"Veltane Legends", EXTRANAMES[1]}, {"Northmoor Giants", EXTRANAMES[2]},
    {"Saltcombe Pirates", EXTRANAMES[3]}, {"Greyfell Wanderers", EXTRANAMES[4]}, {"Ashbourne Owls", EXTRANAMES[5]},
    {"Kettle Lane", EXTRANAMES[6]},       {"Brackwater Comets", EXTRANAMES[7]},
};

namespace {

// The ten rated attributes: the low nibbles of these bytes of a view.
constexpr int RATED[10] = {24, 27, 29, 30, 31, 33, 34, 35, 36, 37};

// Ten nibbles of at most 15 each give the 150 that percent() divides by.
int ratedsum(const PlayerView& v)
{
    int sum = 0;
    for (int b : RATED)
        sum += PV_byte(&v, b) & 15;
    return sum;
}

// Of the best: 150 is 100 percent, in 16-bit arithmetic.
uint16_t percent(int sum)
{
    // A sum of 120 gives 80. Gains can lift a sum past 150 and the result past 100: 160 gives 106.
    // The product stays within 16 bits up to a sum of 655.
    return (uint16_t)((uint16_t)(sum * 100) / 150);
}

uint16_t inmatch(int player)
{
    // Searches both sides, passing over empty squad places; a player in neither rates 0.
    for (const MatchTeamSetup& side : matchteamsetup)
        for (const PlayerView* p : side.squad)
            if (p && p->id == player)
                return p->rating;
    return 0;
}

// The runtime library's case-insensitive compare: equal without regard to
// case.
bool samename(const char* a, const char* b)
{
    // The casts matter because tolower is undefined for negative characters, which accented
    // letters can be.
    for (; *a && *b; ++a, ++b)
        if (std::tolower((unsigned char)*a) != std::tolower((unsigned char)*b))
            return false;
    // Both strings must end together, so "Kettle" does not match "Kettle Lane".
    return *a == *b;
}

} // namespace

uint16_t FE_ratePlayer(int player)
{
    if (svc_inmatch())
        return inmatch(player);
    PlayerView v{};
    if (!FCDB_getPlayer(&v, player))
        return 0;
    const uint16_t mode = FE_getGameMode();
    if (mode == GAMEMODE_FRIENDLY || mode == GAMEMODE_PRACTICE || mode == GAMEMODE_CUSTOMCUP ||
        mode == GAMEMODE_NOMATCH)
        return percent(ratedsum(v));
    if (!FE_rawRating && !FE_isInUserSquad(player)) {
        // Computer teams grow with the season's date.
        const Fixture* f = FE_getCompetition() ? TOURN_getCurrentFixture(FE_getCompetition()) : nullptr;
        // The date packs the year in its low two bits and the day in the five above: 62 is day 15
        // of year 2. The month is taken from bit 12 upwards of serialMonth. Without a fixture all
        // three are 0.
        const int day = f ? (f->date >> 2) & 31 : 0, month = f ? f->serialMonth >> 12 : 0, year = f ? f->date & 3 : 0;
        const int r = FCDB_ratePlayer(&v, day, month, year);
        // A negative rating would turn into a large unsigned one, so it becomes 0.
        return (uint16_t)(r < 0 ? 0 : r);
    }
    // Scaling changes the local view in place and must come before the sum.
    FCDB_scaleAttributes(&v);
    int sum = ratedsum(v);
    if (!FE_rawRating)
        sum += TOURN_sumPlayerGains(player);
    return percent(sum);
}

uint16_t FE_rateTeam(int team)
{
    // The squad alone: the whole view would rate every player twice.
    uint16_t squad[FCDB_SQUADMAX];
    const int count = FCDB_getSquad(team, squad);
    // The count can be negative or above the array's size; it is cut here so the loop reads only
    // what the array holds.
    const int n = count < FCDB_SQUADMAX ? count : FCDB_SQUADMAX;
    // An empty squad rates 0 rather than dividing by nothing.
    if (n <= 0)
        return 0;
    uint16_t sum = 0;
    for (int i = 0; i < n; i++)
        sum = (uint16_t)(sum + FE_ratePlayer(squad[i]));
    // The average drops its fraction: 70, 71 and 71 give 70.
    return (uint16_t)(sum / n);
}

int FE_isInUserSquad(int player)
{
    for (const UserTeamRecord& u : tournstate.userTeams) {
        uint16_t squad[FCDB_SQUADMAX];
        // A record without a team gets -1, so the loop is skipped and the unset array is never
        // read.
        const int n = u.team ? FCDB_getSquad(u.team, squad) : -1;
        for (int i = 0; i < n && i < FCDB_SQUADMAX; i++)
            if (squad[i] == player)
                return 1;
    }
    return 0;
}

void* FE_findExtraTeam(const char* name)
{
    if (!name)
        return nullptr;
    for (const FeExtraTeam& e : FE_extraTeams) {
        // An entry without a name ends the search, so entries after it are not found.
        if (!e.name)
            break;
        if (samename(e.name, name))
            return e.record;
    }
    return nullptr;
}
