// Competition definition streams: the shape of every competition written as
// words (an opcode, then its operands) and run by a small interpreter into
// the competition body and its groups.  Each stage definition ends with 40
// and the whole stream with 41.
#pragma once
#include <cstdint>

#include "database/tourn.h"

enum : uint32_t {
    DEF_SELECT = 0,
    DEF_STAGETYPE = 1,
    DEF_STAGES = 2,
    DEF_BRACKET = 3,
    DEF_GROUPS = 4,
    DEF_TEAMS = 5,
    DEF_TABLE = 6,
    DEF_SCHEDMODE = 7,
    DEF_STYLE = 8,
    DEF_WIN = 9,
    DEF_LOSS = 10,
    DEF_DRAW = 11,
    DEF_QUALIFY = 12,        // 12..19: place k = opcode - 12
    DEF_TIEBREAK = 20,       // 20..25
    DEF_DRAWRULE = 26,
    DEF_WATCH = 27,          // 27..31
    DEF_GROUPSPARE = 32,
    DEF_STAGESPARE = 33,
    DEF_TEAMLIST = 34,
    DEF_LEGS = 35,
    DEF_SKIP = 36,
    DEF_CARRY = 37,
    DEF_RECEIVE = 38,
    DEF_FILL = 39,
    DEF_ENDSTAGE = 40,
    DEF_END = 41,
    DEF_PAUSE = 42,
    DEF_CHECKSEEDED = 43,
    DEF_ENDALLOUT = 44,
    DEF_STAGEWORD = 45,
    DEF_GROUPWORD = 46,
    DEF_ROUND = 47,
    DEF_OPTION48 = 48,
    DEF_QUALTEST1 = 49,
    DEF_FINALSTYLE1 = 50,
    DEF_QUALTEST2 = 51,
    DEF_FINALSTYLE2 = 52,
    DEF_OPTION53 = 53,
    DEF_GROUPBYTE = 54,
    DEF_HOLDER = 55,
    DEF_OPCODES = 56,
};

// Operand words an opcode takes (-1 for an unknown opcode).
int TOURN_operandCount(uint32_t opcode);

// Runs the stream from its start until a 40 or 41 has been read (its
// handler is not run): 1.  0 when the stream is refused: an opcode above
// 55, or the stream ends before its 40 or 41 (the body keeps what was run).
// The cursor is left after the 40, or on the 41, so a further stage set up
// from it runs nothing.
int TOURN_runDefinition(CompetitionBody* body, const uint32_t* stream, uint32_t length);
// The next stage from the saved cursor, after clearing the stage part of
// the body (stage fields and every group).  A refused stage is cleared
// again and the cursor moved to the stream's end.
int TOURN_runStageDefinition(CompetitionBody* body);
// Chooses the kind's built-in stream and runs it; 1 also for a kind without
// one (nothing runs), 0 when its stream is refused.  Kinds 21 and 22 set
// the custom cup's start date and build their stream from its settings
// (0 when the settings are refused).
int TOURN_runKindDefinition(CompetitionBody* body, int kind);
// The built-in stream of a kind and its length in words; null for none.
const uint32_t* TOURN_kindStream(int kind, uint32_t* length);
