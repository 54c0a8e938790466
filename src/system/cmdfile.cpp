// Command file reader.
#include "system/cmdfile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/debugout.h"
#include "system/arena.h"
#include "system/gamefile.h"
#include "system/matchset.h"
#include "system/settings.h"

// Turns a text of whitespace-separated tokens into start-up settings. SETUP_readcommandfile loads
// a file into an arena block and hands it to SETUP_parsecommandfile, which cuts tokens out of its
// own copy and looks each keyword up in a table; the keyword's action then reads its values from
// the same token cursor. Actions write straight into gamesettings and matchsettings or call an
// entry of cmdfilehooks, so the hooks must be filled before parsing or their settings are dropped.
// A refusal undoes nothing: what earlier keywords set stays set.
CmdFileHooks cmdfilehooks;

namespace {

constexpr const char* OPENTOKEN = "[QRM_COMMAND_FILE]";
constexpr const char* CLOSETOKEN = "[/QRM_COMMAND_FILE]";
constexpr size_t TABLELINEMAX = 199;   // text of a weather-table line

bool isdelim(char c)
{
    return c == '\n' || c == '\t' || c == '\r' || c == ' ';
}

// Tokens of a text that ends at 'end' or at its first NUL.  Each token is
// cut out in place; the delimiter after it is used up.
struct Tokens {
    char* p;
    char* end;

    // Returns a pointer into the text itself, valid as long as the buffer. With "GAMEMODE: GAME"
    // the first call puts a NUL over the space and leaves p on the G of GAME; null means only
    // delimiters were left.
    char* next()
    {
        while (p < end && *p && isdelim(*p))
            p++;
        if (p >= end || !*p)
            return nullptr;
        char* start = p;
        while (p < end && *p && !isdelim(*p))
            p++;
        // A token that runs up to 'end' gets no NUL here, so the buffer must already hold one at
        // that place.
        if (p < end && *p)
            *p++ = 0;
        return start;
    }

    // The text up to the next newline, empty lines skipped; tokens go on
    // after it.  False at the end of the text.
    bool line(std::string& out)
    {
        while (p < end && *p == '\n')
            p++;
        if (p >= end || !*p)
            return false;
        char* start = p;
        while (p < end && *p && *p != '\n')
            p++;
        // Only the stored text is cut at TABLELINEMAX; p has already passed the whole line, so the
        // tail of a long line is not taken for keywords.
        out.assign(start, std::min<size_t>(p - start, TABLELINEMAX));
        if (p < end && *p)
            p++;
        return true;
    }
};

// A decimal number as atoi reads it (text that is not a number is 0),
// keeping the low 32 bits of a long one.
bool scanint(const char*& s, int32_t& out)
{
    while (*s == ' ' || *s == '\t')
        s++;
    // On success s is left behind the last digit, which lets readtable look for a comma there.
    // Without a digit 'out' keeps its value.
    bool negative = *s == '-';
    if (*s == '-' || *s == '+')
        s++;
    if (*s < '0' || *s > '9')
        return false;
    // Unsigned arithmetic makes a long number wrap instead of overflowing: 4294967297 gives 1.
    // Negating as 0u - v also reaches the lowest int32_t.
    uint32_t v = 0;
    for (; *s >= '0' && *s <= '9'; s++)
        v = v * 10 + (uint32_t)(*s - '0');
    out = (int32_t)(negative ? 0u - v : v);
    return true;
}

int32_t number(const char* s)
{
    // Zero stays when scanint finds no digit, so "abc" gives 0, while "12abc" gives 12.
    int32_t v = 0;
    scanint(s, v);
    return v;
}

// Picks the index of 'value' in a list of words; -1 when absent.
template <size_t N>
int pick(const char* value, const char* const (&words)[N])
{
    for (size_t i = 0; i < N; i++)
        if (strcmp(value, words[i]) == 0)
            return (int)i;
    return -1;
}

// Passes one sound-off bit to a hook, or drops it when the entry is null.
void hook(void (*fn)(uint32_t), uint32_t bit)
{
    if (fn)
        fn(bit);
}

// A weather table from the rest of a line: every piece counts, a piece that
// is not a number leaves its entry as it was, at most MATCH_WEATHERMAX.
void readtable(Tokens& t, int32_t* table, int32_t& count, bool pairs)
{
    // "100 80 60" fills entries 0 to 2 and sets the count to 3. With pairs, "3,5" fills both
    // halves of one entry, and a lone "3" leaves the second half as it was. At the end of the text
    // the table and its count stay untouched.
    std::string text;
    if (!t.line(text))
        return;
    int pieces = 0;
    char* save = nullptr;
    for (char* piece = strtok_r(text.data(), " \t\r", &save); piece; piece = strtok_r(nullptr, " \t\r", &save)) {
        if (pieces < MATCH_WEATHERMAX) {
            int32_t* entry = pairs ? table + 2 * pieces : table + pieces;
            const char* s = piece;
            if (scanint(s, entry[0]) && pairs && *s == ',') {
                s++;
                scanint(s, entry[1]);
            }
        }
        // Counts pieces beyond the table's room too; the min below brings the count back to
        // MATCH_WEATHERMAX.
        pieces++;
    }
    count = std::min(pieces, MATCH_WEATHERMAX);
}

// What a keyword does; false rejects the file.
using Action = bool (*)(Tokens& t);

// Keywords that take one value token.
template <bool (*F)(const char* value)>
bool withvalue(Tokens& t)
{
    // A text that ends before the value gives null, which refuses the keyword and with it the
    // file.
    const char* v = t.next();
    return v && F(v);
}

// A value that must lie in lo..hi.
template <int lo, int hi, void (*F)(int32_t)>
bool ranged(const char* value)
{
    // The range is checked before F runs, so a refused value changes nothing. Text that is not a
    // number counts as 0: it passes a range starting at 0 and fails one starting at 1.
    int32_t v = number(value);
    if (v < lo || v > hi)
        return false;
    F(v);
    return true;
}

// Short names for the global settings, not copies: an assignment through them takes effect at
// once.
GameSettings& S = gamesettings;
MatchSettings& M = matchsettings;

bool display(const char* v)
{
    // The stored kind is the list index plus one, so D3D, at index 1, gives 2. An unknown word
    // keeps the present kind and does not reject the file.
    int i = pick(v, {"VOODOO", "D3D", "SOFTTRI"});
    if (i >= 0)
        S.displaykind = (uint32_t)i + 1;
    return true;
}

bool gamespeed(const char* v)
{
    // The order of the words is the stored value, NORMAL 0 to FASTEST 3. Unlike DISPLAY: an
    // unknown word here rejects the file.
    int i = pick(v, {"NORMAL", "FAST", "FASTER", "FASTEST"});
    if (i < 0) {
        printf("Unknown speed setting\n");
        return false;
    }
    S.gamespeed = (uint32_t)i;
    return true;
}

bool gamemode(const char* v)
{
    // Runs parallel to the word list below; both must keep the same order. An unknown word leaves
    // the mode alone.
    static const uint32_t modes[] = {GAMEMODE_GAME, GAMEMODE_FE, GAMEMODE_TRAINING, GAMEMODE_TRAINING_PK};
    int i = pick(v, {"GAME", "FE", "TRAINING", "TRAINING_PK"});
    if (i >= 0)
        S.gamemode = modes[i];
    return true;
}

bool stadium(const char* v)
{
    // A name of exactly SETTINGS_STADIUMLEN characters is refused as well, because strcpy also
    // writes the terminator.
    if (strlen(v) >= SETTINGS_STADIUMLEN)
        return false;
    strcpy(S.stadiumname, v);
    S.stadiumnamed = 1;
    return true;
}

bool teamid(const char* v, uint16_t& id)
{
    // The low 16 bits are the id; 0 names no team.
    uint16_t n = (uint16_t)number(v);
    // The test comes after the cut to 16 bits, so 65536 is refused like 0, and 65540 becomes team
    // 4. 'id' is written only once the number is accepted.
    if (n == 0)
        return false;
    id = n;
    return true;
}

bool hometeam(const char* v)
{
    if (!teamid(v, S.hometeam))
        return false;
    M.stadiumindex = -1;
    return true;
}

bool awayteam(const char* v)
{
    return teamid(v, S.awayteam);
}

void sethalf(int32_t v) { S.halflength = (uint32_t)v; }
void setreferee(int32_t v) { S.refstrictness = (uint32_t)v; }
// Serves keywords whose value must be in range but is stored nowhere: for the practice player
// counts 5 changes nothing, and 12 still rejects the file.
void ignore(int32_t) {}
// The three scale setters turn a percentage into a fraction, so 50 becomes about 0.5; the table
// limits them to 0..100.
void setred(int32_t v) { S.pmscale[0] = (float)v * 0.01f; }
void setgreen(int32_t v) { S.pmscale[1] = (float)v * 0.01f; }
void setblue(int32_t v) { S.pmscale[2] = (float)v * 0.01f; }
void sidestatshome(int32_t v) { if (cmdfilehooks.setsidestats) cmdfilehooks.setsidestats(v, 0); }
void sidestatsaway(int32_t v) { if (cmdfilehooks.setsidestats) cmdfilehooks.setsidestats(v, 1); }

bool network(const char* v)
{
    int i = pick(v, {"CLIENT", "HOST"});
    // The stored roles run against the word order: CLIENT is 2 and HOST is 1. An unknown word
    // keeps the present role.
    if (i >= 0)
        S.networkrole = i == 0 ? 2 : 1;
    return true;
}

bool multiplayer(const char* v)
{
    if (strcmp(v, "NONE") != 0) {
        int i = pick(v, {"NETWORK", "MODEM", "SERIAL"});
        // An unknown word gives 3, one past the listed kinds, and still marks a link as asked for.
        // NONE changes neither field.
        S.multiplayer = i < 0 ? 3 : (uint32_t)i;
        S.linkasked = 1;
    }
    return true;
}

bool dialstring(const char* v)
{
    if (strcmp(v, "NONE") != 0 && cmdfilehooks.setdialstring)
        cmdfilehooks.setdialstring(v);
    return true;
}

template <int pad>
bool controllerside(const char* v)
{
    // 'pad' counts from 0, so CONTROLLER1_SIDE: is pad 0. A word other than HOME or AWAY is
    // ignored.
    int i = pick(v, {"HOME", "AWAY"});
    if (i >= 0 && cmdfilehooks.setlocalside)
        cmdfilehooks.setlocalside(pad, i);
    return true;
}

bool commport(const char* v)
{
    if (strcmp(v, "NONE") != 0 && cmdfilehooks.setport)
        cmdfilehooks.setport(number(v) - 1);
    return true;
}

bool competition(const char* v)
{
    int i = pick(v, {"LEAGUE", "EURO", "WORLD_CLUB", "WORLD_CHAMP", "DREAM_TEAM"});
    // An unknown name gives 5, the number after the five listed competitions.
    S.competition = i < 0 ? 5 : (uint32_t)i;
    return true;
}

bool roundname(const char* v)
{
    // The index is the stored round, so reordering these words changes what each one means:
    // SEMI_LEG1 is 7. An unknown name leaves the round alone.
    int i = pick(v, {"FINAL", "QTR_LEG1", "QTR_LEG2", "QUAL_LEG1", "QUAL_LEG2", "ROUND1_LEG1", "ROUND1_LEG2",
                     "SEMI_LEG1", "SEMI_LEG2"});
    if (i >= 0)
        S.round = (uint32_t)i;
    return true;
}

bool difficulty(const char* v)
{
    int i = pick(v, {"NOVICE", "AMATEUR", "PRO"});
    if (i < 0) {
        printf("Unknown difficulty setting\n");
        return false;
    }
    S.difficulty = (uint32_t)i;
    return true;
}

bool anything(const char*)
{
    // Accepting still uses up the value token; left in the text, it would be looked up as a
    // keyword and reject the file.
    return true;
}

bool dpadshots(const char* v)
{
    int i = pick(v, {"OFF", "ON"});
    if (i < 0) {
        printf("Unknown DPadShots setting\n");
        return false;
    }
    if (cmdfilehooks.setdpadshots)
        cmdfilehooks.setdpadshots(i);
    return true;
}

template <uint32_t bit>
bool soundoff(Tokens&)
{
    hook(cmdfilehooks.soundoff, bit);
    return true;
}

template <uint8_t weather>
bool setweather(Tokens&)
{
    M.weather = weather;
    return true;
}

bool nothing(Tokens&)
{
    // Keeps a keyword known without any effect; without its table entry the parser would reject
    // the file as having an unknown keyword.
    return true;
}

struct Keyword {
    const char* name;
    Action action;
};

// Names match exactly, case and colon included. Those with a colon take one value token, the four
// weather tables take the rest of their line, and the others take nothing. An action must consume
// just its own values, since the parser reads the next keyword from where it stops.
const Keyword keywords[] = {
    {"DISPLAY:", withvalue<display>},
    {"GAMESPEED:", withvalue<gamespeed>},
    {"USE_DINPUT", nothing},
    {"GAMEMODE:", withvalue<gamemode>},
    {"PLAY_AUDIO", [](Tokens&) { return S.playaudiocd = 1, true; }},
    {"STADIUM:", withvalue<stadium>},
    {"USE_SKELETONS", nothing},
    {"SHOW_TEXTURE_PAGES", nothing},
    {"USE_OOPS", [](Tokens&) { return S.cutscenes = 1, true; }},
    {"HOME_TEAM_ID:", withvalue<hometeam>},
    {"AWAY_TEAM_ID:", withvalue<awayteam>},
    {"HALF_MINUTES:", withvalue<ranged<0, 15, sethalf>>},
    {"REFEREE_STRICTNESS:", withvalue<ranged<1, 100, setreferee>>},
    {"BOOKINGS_OFF", [](Tokens&) { return S.bookings = 0, true; }},
    {"OFFSIDES_OFF", [](Tokens&) { return S.offsides = 0, true; }},
    {"INJURIES_OFF", [](Tokens&) { return S.injuries = 0, true; }},
    {"DISABLE_AUDIO", soundoff<SOUNDOFF_AUDIO>},
    {"DISABLE_SPEECH", soundoff<SOUNDOFF_SPEECH>},
    {"DISABLE_SOUND_FX", soundoff<SOUNDOFF_FX>},
    {"DISABLE_CROWD", soundoff<SOUNDOFF_CROWD>},
    {"DISABLE_CHANTS", soundoff<SOUNDOFF_CHANTS>},
    {"DISABLE_POPUPS", [](Tokens&) { return S.popups = 0, true; }},
    {"DISABLE_MOVIES", [](Tokens&) { return S.moviesdisabled = 1, true; }},
    {"DAY_TIME_MATCH", [](Tokens&) { return M.dayornight = 0, true; }},
    {"NO_LIGHT_MAPS", [](Tokens&) { return S.lightmapson = 0, S.lightmaplevel = 0, true; }},
    {"NO_MOUSE",
     [](Tokens&) {
         if (cmdfilehooks.femouse)
             cmdfilehooks.femouse(0);
         return true;
     }},
    {"USE_GFX_REPLACE",
     [](Tokens&) {
         if (cmdfilehooks.fegfxreplace)
             cmdfilehooks.fegfxreplace(1);
         return true;
     }},
    {"PRACTICE_PLAYERS_HOME:", withvalue<ranged<1, 11, ignore>>},
    {"PRACTICE_PLAYERS_AWAY:", withvalue<ranged<1, 11, ignore>>},
    {"WEATHER_RAIN", setweather<WEATHER_RAIN>},
    {"WEATHER_SNOW", setweather<WEATHER_SNOW>},
    {"WEATHER_SUNNY", setweather<WEATHER_SUNNY>},
    {"WEATHER_CLEAR", setweather<WEATHER_CLEAR>},
    {"NETWORK:", withvalue<network>},
    {"MULTIPLAYER:", withvalue<multiplayer>},
    {"MODEMTODIAL:", withvalue<dialstring>},
    {"CONTROLLER1_SIDE:", withvalue<controllerside<0>>},
    {"CONTROLLER2_SIDE:", withvalue<controllerside<1>>},
    {"CONTROLLER3_SIDE:", withvalue<controllerside<2>>},
    {"CONTROLLER4_SIDE:", withvalue<controllerside<3>>},
    {"COMM_PORT:", withvalue<commport>},
    {"DISABLE_REPLAYS",
     [](Tokens&) {
         S.replaysdisabled = 1;
         plat::debugoutput("Auto Replays Disabled\n");
         return true;
     }},
    {"WEATHER_NDROPS_TABLE", [](Tokens& t) { return readtable(t, M.ndrops, M.ndropscount, false), true; }},
    {"WEATHER_SPEED_TABLE", [](Tokens& t) { return readtable(t, M.speeds, M.speedscount, false), true; }},
    {"WEATHER_WET_TABLE", [](Tokens& t) { return readtable(t, M.wetness, M.wetnesscount, false), true; }},
    {"WEATHER_WIND_TABLE", [](Tokens& t) { return readtable(t, &M.wind[0][0], M.windcount, true), true; }},
    {"DISABLE_SHADOWS", nothing},
    {"COMPETITION:", withvalue<competition>},
    {"ROUND:", withvalue<roundname>},
    {"PM_RSCALE_FACTOR:", withvalue<ranged<0, 100, setred>>},
    {"PM_GSCALE_FACTOR:", withvalue<ranged<0, 100, setgreen>>},
    {"PM_BSCALE_FACTOR:", withvalue<ranged<0, 100, setblue>>},
    {"ENABLE_NAME_TESTBED",
     [](Tokens&) {
         S.nametest = 1;
         if (cmdfilehooks.setnametestbed)
             cmdfilehooks.setnametestbed();
         return true;
     }},
    {"WRITE_NETWORK_PACKETS", [](Tokens&) { return S.writepackets = 1, true; }},
    {"READ_NETWORK_PACKETS", [](Tokens&) { return S.readpackets = 1, true; }},
    {"DIFFICULTY:", withvalue<difficulty>},
    {"POWERBARCROSSES:", withvalue<anything>},
    {"DPADSHOTS:", withvalue<dpadshots>},
    {"SIDE_STATS_HOME:", withvalue<ranged<0, 15, sidestatshome>>},
    {"SIDE_STATS_AWAY:", withvalue<ranged<0, 15, sidestatsaway>>},
};
static_assert(std::size(keywords) == 60);

} // namespace

namespace {

std::string problem;   // what the last parse found wrong, or that it ran to the end

// The line of a place in the copy, from 1, counted in the text it was
// copied from (cutting out tokens turned newlines into NULs).
int lineof(const char* text, const std::vector<char>& copy, const char* at)
{
    return 1 + (int)std::count(text, text + (at - copy.data()), '\n');
}

// Why a keyword's action refused: its value (the first token after the
// keyword) is not one it takes, or the text ended before any.
std::string refused(const char* text, const std::vector<char>& copy, const char* keyword, const char* from,
                    const char* end)
{
    // Repeats the skipping that next() did. The refused token was already ended by a NUL, so
    // 'from' prints as that value alone.
    while (from < end && *from && isdelim(*from))
        from++;
    char line[32];
    snprintf(line, sizeof line, "line %d: ", lineof(text, copy, keyword));
    if (from >= end || !*from)
        return line + std::string(keyword) + " ends the file without its value";
    return line + std::string(keyword) + " does not take '" + from + "'";
}

} // namespace

int SETUP_parsecommandfile(const char* text, size_t len)
{
    // Tokens are cut out in place, so each needs a NUL behind it, the last
    // one too.
    std::vector<char> copy(text, text + len);
    copy.push_back(0);
    Tokens t{copy.data(), copy.data() + len};
    const char* token = t.next();
    problem.clear();
    if (!token || strcmp(token, OPENTOKEN) != 0) {
        problem = std::string("it does not begin with ") + OPENTOKEN;
        return 0;
    }
    // Reset only after the opening token is accepted, so a text refused before this leaves the
    // match settings alone.
    M.stadiumindex = -1;
    while ((token = t.next()) && strcmp(token, CLOSETOKEN) != 0) {
        const Keyword* k = std::find_if(std::begin(keywords), std::end(keywords),
                                        [&](const Keyword& k) { return strcmp(k.name, token) == 0; });
        if (k == std::end(keywords)) {
            problem = "line " + std::to_string(lineof(text, copy, token)) + ": unknown keyword '" + token + "'";
            return 0;
        }
        // Remembered before the action moves the cursor, so that refused() can find the value
        // again.
        const char* from = t.p;
        if (!k->action(t)) {
            problem = refused(text, copy, token, from, t.end);
            return 0;
        }
    }
    // A null token means the text ran out before the closing token. That still returns 1, with the
    // problem text set as a notice; whatever follows a closing token is not read.
    if (!token)
        problem = std::string("it ends without ") + CLOSETOKEN + ": read to its end";
    return 1;
}

const char* SETUP_commandfileproblem()
{
    // The pointer is into the shared string, so the next parse may change or invalidate it.
    return problem.c_str();
}

int SETUP_readcommandfile(const char* path)
{
    if (!FILE_Exists(path)) {
        printf("ERROR - FILE %s NOT FOUND\n", path);
        return 0;
    }
    uint32_t len = FILE_Length(path);
    // Adds a byte for a NUL and rounds up to a multiple of 4: a length of 5 gives 8, and 8 gives
    // 12. The 64-bit sum keeps a length near the top of uint32_t from wrapping.
    uint32_t room = (uint32_t)(((uint64_t)len + 1 + 3) & ~3ull);
    char* text = len < ARENA_SIZE ? (char*)ARENA_alloc(room, "COMMAND", "SETUP_readcommandfile") : nullptr;
    if (!text)
        return 0;
    memset(text, 0, room);
    uint32_t n = FILE_ReadAll(path, text, len);
    int ok = SETUP_parsecommandfile(text, n);
    // The block can go already, as the parser worked on its own copy and 'problem' holds its own
    // text.
    ARENA_free(text);
    // Said before the caller's "Invalid command line": which line is wrong
    // (a file cut short ends inside a keyword or before a value).
    if (!problem.empty())
        printf("%s: %s\n", path, problem.c_str());
    return ok;
}
