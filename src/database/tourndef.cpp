// The definition interpreter and the built-in streams.
#include "database/tourndef.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "database/tourncustom.h"
#include "database/tournfix.h"

namespace {

// Operand words of opcodes 0..55.
const int8_t OPERANDS[DEF_OPCODES] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,     // 0-11
    2, 2, 2, 2, 2, 2, 2, 2,                 // 12-19 qualifying places
    1, 1, 1, 1, 1, 1,                       // 20-25 tie-breaks
    1,                                      // 26 draw rule
    1, 1, 1, 1, 1,                          // 27-31 watch places
    1, 1, 1, 1, 1,                          // 32-36
    2,                                      // 37 carry-over
    0,                                      // 38
    1,                                      // 39
    0, 0, 0, 0, 0,                          // 40-44
    1, 1, 1,                                // 45-47
    0, 0, 0, 0, 0, 0, 0, 0,                 // 48-55
};

// Carries out one instruction. run has already checked that the operands lie inside the stream, so
// v[0] and v[1] can be read wherever OPERANDS promises them.
void apply(CompetitionBody* b, uint32_t op, const uint32_t* v)
{
    // The group is looked up before the instruction runs, so a select takes effect from the next
    // one. A selected number out of range falls back to group 0.
    CompetitionGroup& g = b->groups[b->selectedGroup < TOURN_GROUPS ? b->selectedGroup : 0];
    Competition* owner = b->owner;
    switch (op) {
    case DEF_SELECT:
        // The operand's range tells what is being selected: 87 and up is a group, so 90 selects
        // group 3, while 66 to 86 and the values 11 and 13 are only noted in the context. Other
        // values change nothing.
        if (v[0] >= 87 && v[0] < 87u + TOURN_GROUPS)
            b->selectedGroup = (uint16_t)(v[0] - 87);
        else if (v[0] >= 66 && v[0] <= 86)
            b->context[0] = v[0];
        else if (v[0] == 11 || v[0] == 13)
            b->context[1] = v[0];
        break;
    case DEF_STAGETYPE:
        b->stageType = (uint8_t)v[0];
        break;
    case DEF_STAGES:
        b->stageCount = (uint8_t)v[0];
        break;
    case DEF_BRACKET:
        b->bracketCode = (uint8_t)v[0];
        break;
    case DEF_GROUPS:
        // The limit is applied before the value is narrowed to a byte; otherwise 256 would turn
        // into 0 groups.
        b->groupCount = (uint8_t)(v[0] > TOURN_GROUPS ? TOURN_GROUPS : v[0]);
        break;
    case DEF_TEAMS:
        g.teamCount = (uint8_t)(v[0] > TOURN_GROUPTEAMS ? TOURN_GROUPTEAMS : v[0]);
        break;
    case DEF_TABLE:
        g.scheduleTable = v[0];
        break;
    case DEF_SCHEDMODE:
        b->scheduleMode = (uint16_t)v[0];
        break;
    case DEF_STYLE:
        b->style = (uint8_t)v[0];
        break;
    case DEF_WIN:
        g.winPoints = (int8_t)v[0];
        break;
    case DEF_LOSS:
        g.lossPoints = (int8_t)v[0];
        break;
    case DEF_DRAW:
        g.drawPoints = (int8_t)v[0];
        break;
    case DEF_DRAWRULE:
        g.drawRule = (uint8_t)v[0];
        // The count stops at 255 rather than wrapping round to 0, which would read as no rule set.
        if (g.drawRuleCount < 255)
            g.drawRuleCount++;
        break;
    case DEF_GROUPSPARE:
        g.spare = (uint8_t)v[0];
        break;
    case DEF_STAGESPARE:
        b->spareStage = (uint8_t)v[0];
        break;
    case DEF_TEAMLIST:
        g.teamListId = (uint16_t)v[0];
        break;
    case DEF_LEGS:
        g.legs = (uint8_t)(v[0] < 1 ? 1 : v[0] > 2 ? 2 : v[0]);
        break;
    case DEF_SKIP:
        break;
    case DEF_CARRY:
        // Stages are written from 127 up, so an operand of 128 stores 1.
        g.carryStage = (uint8_t)(v[0] - 127);
        g.carryPosition = (uint8_t)v[1];
        break;
    case DEF_RECEIVE:
        g.receivesCarry = 1;
        break;
    case DEF_FILL:
        g.fillFromEntrants = (uint16_t)v[0];
        break;
    case DEF_PAUSE:
        // A competition being replayed does not stop after its setup; a body without an owner
        // counts as not replayed.
        if (!owner || !owner->replay)
            b->pauseAfterSetup = 1;
        break;
    case DEF_CHECKSEEDED:
        b->checkSeeded = 1;
        break;
    case DEF_ENDALLOUT:
        b->endWhenAllOut = 1;
        break;
    case DEF_STAGEWORD:
        b->spareWord45 = (uint16_t)v[0];
        break;
    case DEF_GROUPWORD:
        g.spareWord = (uint16_t)v[0];
        break;
    case DEF_ROUND:
        g.roundCode = (uint8_t)v[0];
        break;
    case DEF_OPTION48:
        b->spareOption48 = 1;
        break;
    case DEF_QUALTEST1:
        b->qualificationTest = 1;
        break;
    case DEF_FINALSTYLE1:
        // The final's style lives in the owning competition, not in the body, so it is dropped
        // when there is no owner.
        if (owner)
            owner->finalStyle = 1;
        break;
    case DEF_QUALTEST2:
        b->qualificationTest = 2;
        break;
    case DEF_FINALSTYLE2:
        if (owner)
            owner->finalStyle = 2;
        break;
    case DEF_OPTION53:
        b->spareOption53 = 1;
        break;
    case DEF_GROUPBYTE:
        g.spareByte = 1;
        break;
    case DEF_HOLDER:
        b->holderOption = 1;
        break;
    default:
        if (op >= DEF_QUALIFY && op < DEF_QUALIFY + 8) {
            // The opcode picks the slot, but the count goes up by one for each such word. A stream
            // therefore has to write its places from slot 0 upwards, each once, for the two to
            // agree.
            int k = (int)(op - DEF_QUALIFY);
            g.qualifyPositions[k] = (uint8_t)v[0];
            g.qualifyDestinations[k] = (uint8_t)v[1];
            if (g.qualifyCount < TOURN_QUALIFYMAX)
                g.qualifyCount++;
        } else if (op >= DEF_TIEBREAK && op < DEF_TIEBREAK + 6) {
            // Slot and count work as for the qualifying places: opcode 22 with operand 30 puts
            // code 30 in slot 2.
            g.tieBreaks[op - DEF_TIEBREAK] = (uint8_t)v[0];
            if (g.tieBreakCount < TOURN_TIEBREAKMAX)
                g.tieBreakCount++;
        } else if (op >= DEF_WATCH && op < DEF_WATCH + 5) {
            g.watchPositions[op - DEF_WATCH] = (uint8_t)v[0];
            if (g.watchCount < TOURN_WATCHMAX)
                g.watchCount++;
        }
        break;
    }
}

// Runs from the body's cursor until a 40 or 41.
int run(CompetitionBody* b)
{
    if (!b->stream)
        return 0;
    while (b->cursor < b->streamLength) {
        uint32_t op = b->stream[b->cursor];
        b->opcode = op;
        if (op == DEF_ENDSTAGE) {
            // Stepping over the 40 leaves the cursor on the next stage's first word, where
            // TOURN_runStageDefinition goes on.
            b->cursor++;
            return 1;
        }
        // The cursor stays on the 41, so a further run ends here at once, with success and nothing
        // applied.
        if (op == DEF_END)
            return 1;
        int n = TOURN_operandCount(op);
        // The sum is made in 64 bits so that it cannot wrap. With the cursor at 5 in a stream of 7
        // words, an opcode of two operands needs 8 and is refused.
        if (n < 0 || (uint64_t)b->cursor + 1 + (uint64_t)n > b->streamLength)
            return 0;
        const uint32_t* operands = b->stream + b->cursor + 1;
        b->cursor += 1 + (uint32_t)n;
        apply(b, op, operands);
    }
    // The words ran out before a 40 or 41; what was applied up to here stays in the body.
    return 0;
}

void clearstage(CompetitionBody* b)
{
    // Everything declared from groupCount up to, but not including, stream is zeroed, so the order
    // of members in CompetitionBody matters. A member placed in that span is lost at each new
    // stage, and the cursor and stream length that run needs next have to stay outside it.
    constexpr size_t from = offsetof(CompetitionBody, groupCount);
    constexpr size_t to = offsetof(CompetitionBody, stream);
    memset(reinterpret_cast<uint8_t*>(b) + from, 0, to - from);
}

// ---- The built-in streams ----

struct Stream {
    std::vector<uint32_t> w;
    // One overload for each operand count. The caller must use the one that fits the opcode's
    // entry in OPERANDS, or run would take an operand for an opcode.
    Stream& operator()(uint32_t op)
    {
        w.push_back(op);
        return *this;
    }
    Stream& operator()(uint32_t op, uint32_t a)
    {
        w.insert(w.end(), {op, a});
        return *this;
    }
    Stream& operator()(uint32_t op, uint32_t a, uint32_t b)
    {
        w.insert(w.end(), {op, a, b});
        return *this;
    }
    Stream& select(int group) { return (*this)(DEF_SELECT, 87u + (uint32_t)group); }
    // The arguments go win, draw, loss although the opcodes number loss before draw.
    Stream& points(int win, int draw, int loss) { return (*this)(DEF_WIN, win)(DEF_DRAW, draw)(DEF_LOSS, loss); }
    Stream& ties(std::initializer_list<uint32_t> codes)
    {
        // The position in the list is the slot, so the first code is the first tie-break. Six
        // codes fill opcodes 20 to 25; a seventh would become a draw rule.
        uint32_t k = 0;
        for (uint32_t c : codes)
            (*this)(DEF_TIEBREAK + k++, c);
        return *this;
    }
    // A knock-out tie of the built-in cups.
    Stream& tie(int group, int legs, uint32_t round, uint32_t table, bool tiebreaks = true)
    {
        // The group is selected before anything else, since all the words that follow belong to
        // it.
        select(group)(DEF_LEGS, legs)(DEF_TEAMS, 2);
        if (legs == 2)
            points(0, 0, 0)(DEF_DRAWRULE, 34);
        else
            points(3, 1, 0)(DEF_DRAWRULE, 33);
        (*this)(DEF_QUALIFY, 14, TOURN_DESTANY);
        // Without them the group's tie-break list stays empty; three of the built-in finals are
        // written that way.
        if (tiebreaks)
            ties({22, 25, 31});
        return (*this)(DEF_ROUND, round)(DEF_TABLE, table);
    }
};

std::vector<uint32_t> singlematch(int kind)
{
    bool cup = kind == 1 || kind == 2;
    // Kinds 0 and 3 share type 5, so their two streams come out the same.
    uint32_t type = kind == 1 ? 9 : kind == 2 ? 8 : kind == 23 ? 6 : 5;
    Stream s;
    s(DEF_STAGES, 1)(DEF_SELECT, 66)(DEF_STAGETYPE, type)(DEF_STYLE, 40)(DEF_DRAWRULE, cup ? 33 : 36);
    // These points land in group 0 before it is selected.
    s.points(cup ? 1 : 3, cup ? 0 : 1, 0);
    s(DEF_GROUPS, 1).select(0)(DEF_WIN, 3)(DEF_DRAW, 1)(DEF_TEAMS, 2)(DEF_ENDSTAGE)(DEF_END);
    return s.w;
}

std::vector<uint32_t> league()
{
    // No schedule table is named here, because kinds 4 and 6 share this stream and
    // TOURN_runKindDefinition sets the table for each.
    Stream s;
    s(DEF_STAGES, 1)(DEF_STAGETYPE, STAGE_LEAGUE)(DEF_STYLE, 43)(DEF_SCHEDMODE, 48)(DEF_GROUPS, 1);
    s.select(0)(DEF_LEGS, 2)(DEF_GROUPSPARE, 43).points(3, 1, 0)(DEF_TEAMS, 2)(DEF_QUALIFY, 14, TOURN_DESTANY);
    s.ties({27, 22, 30, 31})(DEF_ENDSTAGE)(DEF_END);
    return s.w;
}

std::vector<uint32_t> eightteamcup()
{
    Stream s;
    s(DEF_STAGES, 1)(DEF_STAGETYPE, STAGE_BRACKET)(DEF_GROUPS, 7)(DEF_SCHEDMODE, 48)(DEF_STYLE, 39)(DEF_BRACKET, 60);
    // Groups are numbered round by round: 0 to 3 are the quarter-finals, 4 and 5 the semi-finals
    // and 6 the final, seven in all.
    for (int g = 0; g < 4; g++)
        s.tie(g, 2, '6', SCHED_CUP8QUARTER)(DEF_GROUPSPARE, 40);
    for (int g = 4; g < 6; g++)
        s.tie(g, 2, '7', SCHED_CUP8SEMI)(DEF_GROUPSPARE, 40);
    s.tie(6, 1, '9', SCHED_CUP8FINAL, false)(DEF_GROUPSPARE, 39);
    // After the first 40 the cursor rests on the second, so one more stage run succeeds with an
    // empty, cleared stage before the 41 is reached.
    s(DEF_ENDSTAGE)(DEF_ENDSTAGE)(DEF_END);
    return s.w;
}

std::vector<uint32_t> tournament()
{
    Stream s;
    s(DEF_STAGES, 2)(DEF_STAGETYPE, STAGE_GROUPS)(DEF_GROUPS, 4)(DEF_SCHEDMODE, 48)(DEF_STYLE, 41);
    for (int g = 0; g < 4; g++) {
        s.select(g)(DEF_LEGS, 1)(DEF_TEAMS, 6).points(3, 1, 0);
        // Two places from each of four groups make the eight teams of the second stage's bracket.
        s(DEF_QUALIFY, 14, TOURN_DESTANY)(DEF_QUALIFY + 1, 15, TOURN_DESTANY);
        s.ties({30, 27, 22, 24, 29, 31})(DEF_TABLE, SCHED_TOURGROUPS);
    }
    s(DEF_ENDSTAGE);
    // The stage fields are cleared between stages, so style and schedule mode have to be written
    // again.
    s(DEF_STAGETYPE, STAGE_BRACKET)(DEF_GROUPS, 7)(DEF_SCHEDMODE, 48)(DEF_STYLE, 39)(DEF_BRACKET, 60);
    for (int g = 0; g < 4; g++)
        s.tie(g, 1, '6', SCHED_TOURQUARTER);
    for (int g = 4; g < 6; g++)
        s.tie(g, 1, '7', SCHED_TOURSEMI);
    s.tie(6, 1, '9', SCHED_TOURFINAL, false);
    s(DEF_ENDSTAGE)(DEF_END);
    return s.w;
}

std::vector<uint32_t> nationalcup()
{
    Stream s;
    s(DEF_STAGES, 2)(DEF_STAGETYPE, STAGE_FIXEDGROUPS)(DEF_GROUPS, 10)(DEF_SCHEDMODE, 48)(DEF_STYLE, 40);
    for (int g = 0; g < 10; g++) {
        s.select(g)(DEF_LEGS, 1)(DEF_TEAMS, 2).points(3, 1, 0)(DEF_DRAWRULE, 33);
        s(DEF_QUALIFY, 14, TOURN_DESTANY).ties({22, 25, 31})(DEF_TABLE, SCHED_CUP32PRELIM);
    }
    s(DEF_ENDSTAGE);
    // A bracket of 32 teams takes 16 + 8 + 4 + 2 + 1 = 31 groups.
    s(DEF_STAGETYPE, STAGE_BRACKET)(DEF_GROUPS, 31)(DEF_SCHEDMODE, 48)(DEF_STYLE, 40)(DEF_BRACKET, 62);
    // The first round is split over two tables, so that ties 0 to 7 are played a day before ties 8
    // to 15.
    for (int g = 0; g < 16; g++)
        s.tie(g, 2, '4', g < 8 ? SCHED_CUP32LAST32A : SCHED_CUP32LAST32B);
    for (int g = 16; g < 24; g++)
        s.tie(g, 2, '5', SCHED_CUP32LAST16);
    for (int g = 24; g < 28; g++)
        s.tie(g, 2, '6', SCHED_CUP32QUARTER);
    for (int g = 28; g < 30; g++)
        s.tie(g, 2, '7', SCHED_CUP32SEMI);
    s.tie(30, 1, '9', SCHED_CUP32FINAL);
    s(DEF_ENDSTAGE)(DEF_ENDSTAGE)(DEF_END);
    return s.w;
}

std::vector<uint32_t> singlefinal()
{
    Stream s;
    s(DEF_STAGES, 1)(DEF_STAGETYPE, STAGE_BRACKET)(DEF_GROUPS, 1)(DEF_SCHEDMODE, 48)(DEF_STYLE, 39)(DEF_BRACKET, 58);
    s.tie(0, 1, '9', SCHED_SINGLEFINAL, false);
    s(DEF_ENDSTAGE)(DEF_ENDSTAGE)(DEF_END);
    return s.w;
}

struct BuiltIn {
    std::vector<uint32_t> single[5];   // kinds 0, 1, 2, 3, 23
    std::vector<uint32_t> league, cup8, tour, cup32, final;
    BuiltIn()
        : single{singlematch(0), singlematch(1), singlematch(2), singlematch(3), singlematch(23)}, league(::league()),
          cup8(eightteamcup()), tour(tournament()), cup32(nationalcup()), final(singlefinal())
    {
    }
};

const BuiltIn& builtin()
{
    // Built on the first call and never changed afterwards. Bodies keep pointers into these
    // vectors, so the words must not move while a competition is in use.
    static const BuiltIn b;
    return b;
}

} // namespace

int TOURN_operandCount(uint32_t opcode)
{
    return opcode < DEF_OPCODES ? OPERANDS[opcode] : -1;
}

int TOURN_runDefinition(CompetitionBody* body, const uint32_t* stream, uint32_t length)
{
    // Nothing in the body is cleared here; fields set before the call last unless the stream
    // writes them, and TOURN_runKindDefinition relies on that.
    body->stream = stream;
    body->streamLength = stream ? length : 0;
    body->cursor = 0;
    return run(body);
}

int TOURN_runStageDefinition(CompetitionBody* body)
{
    clearstage(body);
    if (run(body))
        return 1;
    clearstage(body);
    // With the cursor at the end, a later call finds no words and is refused again instead of
    // resuming in the middle of a bad stage.
    body->cursor = body->streamLength;
    return 0;
}

const uint32_t* TOURN_kindStream(int kind, uint32_t* length)
{
    const BuiltIn& b = builtin();
    const std::vector<uint32_t>* s = nullptr;
    switch (kind) {
    case 0:
    case 1:
    case 2:
    case 3:
        s = &b.single[kind];
        break;
    case 23:
        s = &b.single[4];
        break;
    case 4:
    case 6:
        s = &b.league;
        break;
    case 17:
        s = &b.cup8;
        break;
    case 18:
        s = &b.tour;
        break;
    case 19:
        s = &b.cup32;
        break;
    case 20:
        s = &b.final;
        break;
    default:
        break;
    }
    *length = s ? (uint32_t)s->size() : 0;
    return s ? s->data() : nullptr;
}

int TOURN_runKindDefinition(CompetitionBody* body, int kind)
{
    uint32_t length = 0;
    const uint32_t* stream = TOURN_kindStream(kind, &length);
    if (kind == 4 || kind == 6) {
        // Set before the stream runs: the league stream has no table word, so this value is still
        // there afterwards.
        body->groups[0].scheduleTable = kind == 4 ? SCHED_LEAGUE20 : SCHED_LEAGUE18;
        body->division = kind == 4 ? 1 : 2;
    }
    // The custom cups build their stream from their settings.
    if ((kind == 21 || kind == 22) && body->owner) {
        // The start date is set before the settings are checked, so it changes even when the cup
        // is then refused.
        TOURN_setCustomCupStart(body->owner);
        return TOURN_buildCustomCupDefinition(body->owner);
    }
    // A kind without a stream counts as success and leaves the body as it was.
    if (!stream)
        return 1;
    return TOURN_runDefinition(body, stream, length);
}
