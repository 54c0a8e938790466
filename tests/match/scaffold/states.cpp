// Stand-in handlers of the outfield states later modules play (restarts
// and stoppage walks, the ball carrier): the stand-in players play them.
// Each module that lands deletes the stand-ins of the states it builds.
#include "match/pst.h"
#include "match/team.h"
#include "standin.h"

#define STANDIN(name) \
    void name(PlayerRecord* player) { standin_state(player); }
STANDIN(pst_kickofftaker)
STANDIN(pst_kickoffpartner)
STANDIN(pst_throwintaker)
STANDIN(pst_cornertaker)
STANDIN(pst_freekicktaker)
STANDIN(pst_penaltytaker)
STANDIN(pst_walkoff)
STANDIN(pst_goalkicktaker)
STANDIN(pst_shootouttaker)
STANDIN(pst_runwithball)
STANDIN(pst_subinplace)
STANDIN(pst_wallplayer)
STANDIN(pst_turnwithball)
#undef STANDIN
