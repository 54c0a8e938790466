// Which of a team's players should act: the nearest to a point, the best
// chaser, the goal-side player, an opponent inside a box.  Also the helpers
// that set states, flags and sequences on a whole team, and the team's
// three computer levels.
//
// Every query scans the team's on-pitch players in list order and keeps a
// candidate only while the next is strictly better, so the earlier player
// wins a tie; none gives null.  "Active" means neither lying down (0x1) nor
// excluded (0x2); an exclude slot skips the player in that role slot (255
// skips nobody, 0 the goalkeeper's role).
#pragma once
#include <cstdint>

#include "match/fx.h"

struct PlayerRecord;
struct TeamRecord;

// Start value of the best distance; also what the optional distance outs
// hold when no player qualified.
constexpr uint32_t TEAMQ_FAR = 0x7FFF8000u;
constexpr int TEAMQ_NOSLOT = 255;

// Active, uncontrolled outfield players other than the restart taker.
PlayerRecord* team_nearestfree(const PitchPoint* point, TeamRecord* team, int excludeSlot);
// Active players other than the restart taker; a controlled one only in
// the allowed role slot; only outfield players with `outfieldOnly`.
PlayerRecord* team_findnearest(const PitchPoint* point, TeamRecord* team, int excludeSlot, int allowedSlot,
                               int outfieldOnly);
PlayerRecord* team_nearestto(const PitchPoint* point, TeamRecord* team, int allowedSlot, int outfieldOnly);
// Active, uncontrolled outfield players by ball distance weighted by how far
// they face away from the line from their own goal to the ball.
PlayerRecord* team_bestchaserfacing(TeamRecord* team, int excludeSlot);
PlayerRecord* team_nearestnoctl(const PitchPoint* point, TeamRecord* team, int excludeSlot);
PlayerRecord* team_nearestuncontrolled(const PitchPoint* point, TeamRecord* team, int excludeSlot);
PlayerRecord* team_pickchaser(const PitchPoint* point, TeamRecord* team, int excludeSlot);
PlayerRecord* team_nearesttoball(TeamRecord* team, int excludeSlot);
PlayerRecord* team_secondtoball(TeamRecord* team, int excludeSlot);
PlayerRecord* team_nearesttopoint(const PitchPoint* point, TeamRecord* team, int excludeSlot, int32_t* distOut);
// By the distance from each player's steering target to the point.
PlayerRecord* team_nearesttarget(const PitchPoint* point, TeamRecord* team, int excludeSlot, int32_t* distOut);
// The same, players lying down included.
PlayerRecord* team_nearesttargetany(const PitchPoint* point, TeamRecord* team, int excludeSlot);
// Active players not in a contact or fall state.
PlayerRecord* team_nearestupright(const PitchPoint* point, TeamRecord* team, int excludeSlot);
// By ball distance, players far from the ball and not between it and their
// own goal skipped.
PlayerRecord* team_nearestgoalside(TeamRecord* team, int excludeSlot);
// Players goal-side of the ball, or close to the point.
PlayerRecord* team_nearestcover(const PitchPoint* point, TeamRecord* team, int excludeSlot);
// The opponent of `player` strictly inside the box x0 < x < x1, z0 < z < z1
// nearest to it, at most `maxDist` away.
PlayerRecord* team_opponentinbox(PlayerRecord* player, int32_t x0, int32_t x1, int32_t z0, int32_t z1,
                                 int32_t maxDist, int excludeSlot);

// Every on-pitch player not in `exceptState` nor the except slot enters
// `state`, a pending ball action dropped first.
void team_setallstates(TeamRecord* team, uint32_t state, uint32_t exceptState, int exceptSlot);
// The same for players not falling or in a tackle.
void team_setidlestates(TeamRecord* team, uint32_t state, int exceptSlot);
// Every on-pitch player plays its sequence (a lying player gets up instead).
void team_playsequence(TeamRecord* team, int keeperSeq, int outfieldSeq);
// Every on-pitch player may think again at once, except those marking or
// linked to `marking`.
void team_clearengaged(TeamRecord* team, int outfieldOnly, PlayerRecord* marking);
void team_clearactions(TeamRecord* team);
int team_anyflag100(const TeamRecord* team);
int team_anyflag80(const TeamRecord* team);
void team_setflag80(TeamRecord* team, int on);
void team_setstyle(TeamRecord* team, int style);
// The per-minute fatigue of the on-pitch players, with their speeds.
void team_refreshspeeds(TeamRecord* team);
// The three computer levels of team 0 or 1, then every player's skill.
void team_setcpulevel(int team);
// Evens the computer's levels up after a goal.
void team_refreshopponent(TeamRecord* team);
