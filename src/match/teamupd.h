// The team layer of the match tick: setting both teams up for every phase
// (role positions, starting states, the restart taker, the wall), and every
// tick the team's timers, who deals with the ball, the team AI calls, the
// players' updates, style and attack mode by score and time, and the
// computer manager's substitutions.
#pragma once

// Both for team 0 or 1.
void team_setupphase(int team);
void team_formwall(int team);
// Every tick, for both teams.
void team_update(int team);
void team_updateplayers(int team);
void team_think(int team);
// Every 30 ticks, one team in turn.
void team_periodic(int team);
// Every tick; acts at most every 20 clock seconds.
void team_cpumanager();
void team_humanassist(int team);
