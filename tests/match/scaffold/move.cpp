// Stand-in until the ball-contact moves land (that module replaces this
// file): a move is the contact state with its row (kind x 4 + variant) in
// the first state word.
#include "match/move.h"
#include "match/pst.h"
#include "match/team.h"

namespace {

int iskind(const PlayerRecord* player, uint32_t kind)
{
    return player->state == PST_BALLCONTACT && player->stateWord0 < 12 && player->stateWord0 / 4 == kind;
}

}  // namespace

int move_iskind0(const PlayerRecord* player) { return iskind(player, 0); }
int move_iskind1(const PlayerRecord* player) { return iskind(player, 1); }
int move_iskind2(const PlayerRecord* player) { return iskind(player, 2); }

void move_initmoves() {}
