// What the match asks of each sequence id: the ids its run, step, state,
// contact-move, keeper and kick tables play, grouped by what the motion
// must carry.  The sequence table writer assigns motions by these roles and
// seqcheck checks the written table against them.
#pragma once
#include <cstdint>
#include <initializer_list>

namespace seqroles {

enum Role : uint8_t {
    OTHER,      // a one-shot nobody measures
    RUN,        // a run-table cell: looping locomotion cycle
    STAND,      // a standing cell of the run tables
    STEP,       // a step-table cell: one-shot turn or step with the ball, mark A
    SKILL,      // a skill move with the ball: mark A, the ball met near the ground
    KICK,       // marks A (the contact) and B (the ball leaves), ball near the ground
    HEADER,     // marks A and B, the contact at head height
    TRAP,       // mark A: the ball met
    TACKLE,     // mark C or A
    SAVE,       // keeper move: contact mark, contact heights spread
    KEEPER,     // keeper follow-ups and other keeper one-shots
    FALL,       // falls and stumbles: root motion carries the player
    LIE,        // lying on the ground
    GETUP,
    WALL,
    THROW,      // marks A and B, the ball released from the hands
};

inline const std::initializer_list<int> RUNIDS = {442, 235, 324, 357, 67,  236, 365, 329, 366, 330, 237,
                                                  414, 400, 406, 415, 401, 407, 206, 200, 201, 199, 217,
                                                  218, 233, 317, 443, 309, 300, 308, 301, 310, 302, 311};
inline const std::initializer_list<int> STANDIDS = {358, 7, 215, 224, 362};
inline const std::initializer_list<int> STEPIDS = {29,  384, 385, 386, 387, 388, 389, 390, 391,
                                                   392, 393, 394, 395, 111, 112, 118, 119, 124, 125};
// The pulling-up step of row 0 is the one step cell that needs no ball.
constexpr int STEP_PULLUP = 29;
inline const std::initializer_list<int> SKILLIDS = {106, 107, 108, 109, 110, 116, 117, 126, 127, 436, 437};
// Kicks: the ball-action motion tables, set pieces and keeper clearances.
inline const std::initializer_list<int> KICKIDS = {
    271, 272, 289, 288, 291, 290, 287, 286, 274, 275, 258, 257, 260, 259, 256, 255, 269, 270, 283, 282,
    285, 284, 253, 254, 252, 251, 276, 277, 297, 296, 299, 298, 265, 266, 262, 261, 264, 263, 273, 239,
    245, 246, 247, 248, 293, 294, 295, 20,  21,  243, 244, 319, 337, 334, 341, 42,  1,   279, 280, 249, 250,
    241, 242, 36,  128, 115, 278};
inline const std::initializer_list<int> HEADERIDS = {2, 240, 34, 267, 268, 281};
// Where the match meets a header's ball: the interception meets these where
// the ball comes down through 142 and the other headers where it comes down
// through head height (85); the heading state meets the others at 142 too.
inline const std::initializer_list<int> HIGHHEADERIDS = {2, 240};
// A keeper save that is also the header straight back the way the ball came.
inline const std::initializer_list<int> SAVEHEADERIDS = {35};
// The keeper's throws, rolls and kicks from the hands, and the throw-in:
// the ball leaves the hands between marks A and B.
inline const std::initializer_list<int> THROWIDS = {183, 184, 185, 186, 187, 292};
inline const std::initializer_list<int> TRAPIDS = {5, 6, 416, 417, 418, 419, 420, 421, 422, 423, 424};
inline const std::initializer_list<int> TACKLEIDS = {374, 375, 372, 373, 53, 54, 380, 52, 382, 383, 8, 9, 371, 381};
inline const std::initializer_list<int> SAVEIDS = {
    179, 180, 213, 214, 208, 209, 210, 211, 197, 198, 195, 196, 225, 226, 190, 191, 188, 189, 143, 144,
    212, 182, 194, 178, 192, 175, 176, 161, 162, 171, 172, 153, 154, 157, 158, 151, 152, 163, 164, 227,
    228, 169, 170, 145, 146, 159, 160, 165, 166, 167, 168, 155, 156, 147, 148, 149, 150, 434, 435, 429,
    430, 35,  427, 425, 439, 428, 426, 438, 431, 432, 193, 216, 177, 174};
// The keeper's moves at a high ball: the catch, the punch, the catch coming
// out.  Each meets the ball above the heads of the players under it.
inline const std::initializer_list<int> HIGHBALLIDS = {182, 177, 174};
inline const std::initializer_list<int> KEEPERIDS = {136, 137, 138, 139, 140, 26, 219, 220};
// Played while the keeper holds the ball: at a mark B the ball would leave
// his hands and his hold would end.
inline const std::initializer_list<int> HOLDIDS = {219, 220};
inline const std::initializer_list<int> FALLIDS = {10, 11, 16, 17, 18, 30, 32, 33, 47, 49, 50, 55, 61};
inline const std::initializer_list<int> LIEIDS = {37, 451, 38};
inline const std::initializer_list<int> GETUPIDS = {39};
inline const std::initializer_list<int> WALLIDS = {359, 360, 361, 234, 354, 355, 356};

// The keeper's measured save moves, one record a save state in order (36
// states from 524): the
// move to the negative-angle side (A) and to the other side (B).  A record
// whose two sides are one sequence is a move straight ahead.
struct SaveRecord {
    int a, b;
};
inline const SaveRecord SAVERECORDS[] = {
    {179, 180}, {213, 214}, {208, 209}, {210, 211}, {197, 198}, {195, 196}, {225, 226}, {190, 191}, {188, 189},
    {143, 144}, {212, 212}, {182, 182}, {194, 194}, {178, 178}, {192, 192}, {175, 176}, {161, 162}, {171, 172},
    {153, 154}, {157, 158}, {151, 152}, {163, 164}, {227, 228}, {169, 170}, {145, 146}, {159, 160}, {165, 166},
    {167, 168}, {155, 156}, {147, 148}, {149, 150}, {5, 5},     {6, 6},     {434, 435}, {429, 430},
    {35, 35}};

inline Role roleof(int id)
{
    auto in = [id](const std::initializer_list<int>& l) {
        for (int v : l)
            if (v == id)
                return true;
        return false;
    };
    if (in(STANDIDS))
        return STAND;
    if (in(RUNIDS))
        return RUN;
    if (in(STEPIDS))
        return STEP;
    if (in(SKILLIDS))
        return SKILL;
    if (in(KICKIDS))
        return KICK;
    if (in(HEADERIDS))
        return HEADER;
    if (in(TRAPIDS))
        return TRAP;
    if (in(TACKLEIDS))
        return TACKLE;
    if (in(SAVEIDS))
        return SAVE;
    if (in(KEEPERIDS))
        return KEEPER;
    if (in(FALLIDS))
        return FALL;
    if (in(LIEIDS))
        return LIE;
    if (in(GETUPIDS))
        return GETUP;
    if (in(WALLIDS))
        return WALL;
    if (in(THROWIDS))
        return THROW;
    return OTHER;
}

inline const char* rolename(Role r)
{
    static const char* const names[] = {"one-shot", "run cycle", "standing", "step", "skill move",
                                        "kick", "header", "trap",
                                        "tackle", "keeper save", "keeper move", "fall", "lying", "get-up", "wall", "throw"};
    return names[r];
}

} // namespace seqroles
