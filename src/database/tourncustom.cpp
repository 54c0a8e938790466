// The custom cup's definition stream.
#include "database/tourncustom.h"

#include <initializer_list>

#include "database/tourndef.h"

namespace {

// Teams in a bracket of that size: its code (':' .. '>') and groups.
int bracketcode(int n)
{
    // The 0 for any other size doubles as the refusal test in TOURN_checkCustomCup. 8 teams give
    // 60, the code the built-in eight-team cup also writes.
    switch (n) {
    case 2:
        return 58;
    case 4:
        return 59;
    case 8:
        return 60;
    case 16:
        return 61;
    case 32:
        return 62;
    default:
        return 0;
    }
}

bool legsok(int legs)
{
    return legs == 1 || legs == 2;
}

// Fixtures of a round robin of n teams.
int roundrobin(int n, int legs)
{
    return n * (n - 1) / 2 * legs;
}

// The round code of bracket group g of a bracket of 'ties' first-round ties.
uint32_t roundof(int ties, int g)
{
    // Rounds from the last: the final '9', semi-finals '7', quarter-finals
    // '6', last 16 '5', last 32 '4'.
    static const uint32_t FROMEND[5] = {'9', '7', '6', '5', '4'};
    // start is the first group of the round being looked at, size its number of ties and depth the
    // rounds that follow it. With 4 ties, group 5 passes groups 0 to 3, stops at start 4 with
    // depth 1 and gets '7'.
    int start = 0, size = ties, depth = 0;
    for (int s = ties; s > 1; s /= 2)
        depth++;
    while (size >= 1 && g >= start + size) {
        start += size;
        size /= 2;
        depth--;
    }
    return depth >= 0 && depth < 5 ? FROMEND[depth] : '9';
}

struct Writer {
    uint32_t* out;
    uint32_t room;
    uint32_t n = 0;
    bool full = false;
    Writer& operator()(std::initializer_list<uint32_t> words)
    {
        for (uint32_t w : words) {
            // Words past the room are dropped and only flagged, so the builders write on without a
            // test and the caller looks at full once, at the end.
            if (n >= room)
                full = true;
            else
                out[n++] = w;
        }
        return *this;
    }
};

// One league or group: the round robin's rules and its qualifying places.
void roundrobingroup(Writer& w, int g, int teams, int legs, int qualifiers)
{
    // The select word comes first because the group words after it land in the group last
    // selected.
    w({DEF_SELECT, 87u + g, DEF_TEAMS, (uint32_t)teams, DEF_LEGS, (uint32_t)legs, DEF_STYLE, 40});
    w({DEF_WIN, 3, DEF_DRAW, 1, DEF_LOSS, 0});
    w({DEF_TIEBREAK, 27, DEF_TIEBREAK + 1, 22, DEF_TIEBREAK + 2, 30, DEF_TIEBREAK + 3, 31});
    // A league's qualifier count is not tested beforehand, so it is capped here; a q of 8 would
    // give opcode 20, which is a tie-break.
    for (int q = 0; q < qualifiers && q < TOURN_QUALIFYMAX; q++)
        w({DEF_QUALIFY + (uint32_t)q, (uint32_t)(TOURN_FIRSTPLACE + q), TOURN_DESTANY});
    w({DEF_SCHEDMODE, 49});
}

// One tie of a bracket.
void tiegroup(Writer& w, int g, uint32_t round, int legs)
{
    w({DEF_SELECT, 87u + g, DEF_TEAMS, 2, DEF_ROUND, round, DEF_LEGS, (uint32_t)legs, DEF_STYLE, 40});
    if (legs > 1) {
        // Over two legs no result earns points, so the teams stay level on them and the tie-break
        // codes have to part them.
        w({DEF_WIN, 0, DEF_DRAW, 0, DEF_LOSS, 0});
        w({DEF_TIEBREAK, 22, DEF_TIEBREAK + 1, 25, DEF_TIEBREAK + 2, 31, DEF_DRAWRULE, 34});
    } else {
        w({DEF_WIN, 3, DEF_DRAW, 1, DEF_LOSS, 0});
        w({DEF_TIEBREAK, 28, DEF_DRAWRULE, 33});
    }
    w({DEF_QUALIFY, TOURN_FIRSTPLACE, TOURN_DESTANY, DEF_SCHEDMODE, 49});
}

void bracketstage(Writer& w, int stage, int stages, int teams, int koLegs, int finalLegs)
{
    int ties = teams / 2;
    // Every tie is a group of its own and each round has half the ties of the one before: 8 teams
    // make 4 + 2 + 1 = 7 groups.
    int groups = 2 * ties - 1;
    w({DEF_SELECT, 66u + stage, DEF_STAGETYPE, STAGE_BRACKET, DEF_GROUPS, (uint32_t)groups, DEF_STYLE, 40,
       DEF_BRACKET, (uint32_t)bracketcode(teams)});
    (void)stages;
    for (int g = 0; g < groups; g++) {
        uint32_t round = roundof(ties, g);
        tiegroup(w, g, round, round == '9' ? finalLegs : koLegs);
    }
    w({DEF_ENDSTAGE});
}

} // namespace

int TOURN_checkCustomCup(const uint8_t s[8])
{
    int format = s[CUSTOM_FORMAT], teams = s[CUSTOM_TEAMS], groups = s[CUSTOM_GROUPS];
    int qualifiers = s[CUSTOM_QUALIFIERS];
    if (teams < 2 || teams > 32 || s[CUSTOM_MONTH] > 11)
        return 0;
    switch (format) {
    case CUSTOMFORMAT_LEAGUE:
        // 20 teams over two legs need 20 * 19 / 2 * 2 = 380 fixtures, which just fits; 21 teams
        // would need 420.
        return legsok(s[CUSTOM_LEAGUELEGS]) && roundrobin(teams, s[CUSTOM_LEAGUELEGS]) <= TOURN_FIXTURES;
    case CUSTOMFORMAT_GROUPS: {
        if (groups < 1 || !legsok(s[CUSTOM_LEAGUELEGS]) || !legsok(s[CUSTOM_KOLEGS]) || !legsok(s[CUSTOM_FINALLEGS]))
            return 0;
        int size = teams / groups;
        if (size < 2 || qualifiers < 1 || qualifiers > size || qualifiers > TOURN_QUALIFYMAX)
            return 0;
        // The bracket has to be filled exactly by the qualifiers: 4 groups sending 2 each make a
        // bracket of 8, while 3 groups sending 2 make 6 and are refused.
        return bracketcode(qualifiers * groups) != 0 &&
               groups * roundrobin(size, s[CUSTOM_LEAGUELEGS]) <= TOURN_FIXTURES;
    }
    case CUSTOMFORMAT_KNOCKOUT:
        return bracketcode(teams) != 0 && legsok(s[CUSTOM_KOLEGS]) && legsok(s[CUSTOM_FINALLEGS]);
    default:
        return 0;
    }
}

uint32_t TOURN_customCupStream(const uint8_t s[8], uint32_t* out, uint32_t room)
{
    if (!TOURN_checkCustomCup(s))
        return 0;
    Writer w{out, room};
    int format = s[CUSTOM_FORMAT], teams = s[CUSTOM_TEAMS];
    int koLegs = s[CUSTOM_KOLEGS], finalLegs = s[CUSTOM_FINALLEGS], leagueLegs = s[CUSTOM_LEAGUELEGS];
    int stages = format == CUSTOMFORMAT_GROUPS ? 2 : 1;
    w({DEF_STAGES, (uint32_t)stages});
    if (format == CUSTOMFORMAT_LEAGUE) {
        w({DEF_SELECT, 66, DEF_STAGETYPE, STAGE_LEAGUE, DEF_GROUPS, 1, DEF_STYLE, 40});
        roundrobingroup(w, 0, teams, leagueLegs, s[CUSTOM_QUALIFIERS]);
        w({DEF_ENDSTAGE});
    } else if (format == CUSTOMFORMAT_GROUPS) {
        int groups = s[CUSTOM_GROUPS], qualifiers = s[CUSTOM_QUALIFIERS];
        w({DEF_SELECT, 66, DEF_STAGETYPE, STAGE_GROUPS, DEF_GROUPS, (uint32_t)groups, DEF_STYLE, 40});
        for (int g = 0; g < groups; g++)
            roundrobingroup(w, g, teams / groups, leagueLegs, qualifiers);
        w({DEF_ENDSTAGE});
        bracketstage(w, 1, stages, qualifiers * groups, koLegs, finalLegs);
    } else {
        bracketstage(w, 0, stages, teams, koLegs, finalLegs);
    }
    w({DEF_END});
    // When the room ran out, 'out' holds the start of a stream without its end, so the length is
    // given as 0.
    return w.full ? 0 : w.n;
}

int TOURN_buildCustomCupDefinition(Competition* record)
{
    // This points into the record itself, so the group count set below stays in the saved setup.
    uint8_t* s = record->setup.customSettings;
    // A league cup has one group.
    if (s[CUSTOM_FORMAT] == CUSTOMFORMAT_LEAGUE)
        s[CUSTOM_GROUPS] = 1;
    // The words go into the record because the body keeps a pointer to them and reads the second
    // stage from there later.
    uint32_t n = TOURN_customCupStream(s, record->customStream, TOURN_CUSTOMWORDS);
    record->customLength = n;
    if (!n)
        return 0;
    // Only the first stage is set up here; for groups then knock-out, the bracket waits at the
    // cursor for TOURN_runStageDefinition.
    return TOURN_runDefinition(&record->body, record->customStream, n);
}
