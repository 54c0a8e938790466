// Stand-in handlers of the outfield states later modules play (the scene
// walks, the ball carrier): the stand-in players play them.
// Each module that lands deletes the stand-ins of the states it builds.
#include "match/pst.h"
#include "match/team.h"
#include "standin.h"

#define STANDIN(name) \
    void name(PlayerRecord* player) { standin_state(player); }
STANDIN(pst_runwithball)
STANDIN(pst_stoppagewalk)
STANDIN(pst_goalwalk)
STANDIN(pst_turnwithball)
#undef STANDIN

// The goalkeeper's states until they land: the stand-in keeper plays them
// (the keeper's update has already moved him this tick).
#define KEEPER(name) \
    void name(PlayerRecord* player) { standin_keeper(player); }
KEEPER(pst_keeperdecide)
KEEPER(pst_keeperhold)
KEEPER(pst_keeperline)
KEEPER(pst_keeperpenalty)
KEEPER(pst_keepergather)
KEEPER(pst_keepercomeout)
KEEPER(pst_keepersmother)
KEEPER(pst_keeperblock)
KEEPER(pst_keeperpickup)
KEEPER(pst_keeperhighball)
KEEPER(pst_keepersave)
#undef KEEPER
