// The program shell's start-up files: the 3D options the set-up tool leaves
// and a command file that plays one computer match without the front end.
#include "mkdata.h"

namespace {

// Software rasteriser chosen: there is no hardware 3D driver here.
const char* const OPTIONS3D =
    "3D Card      : 0\n"
    "Software     : 1\n"
    "SkyDome      : 1\n"
    "Triple       : 0\n"
    "LightMaps    : 0\n"
    "Shadows      : 1\n"
    "TexDetail    : 1\n"
    "Card Name    : Software\n"
    "Second Name  : None\n";

// The two teams are clubs of the generated database (the strongest two of
// its first division).
std::string matchcommands()
{
    return std::string("[QRM_COMMAND_FILE]\n"
                       "GAMEMODE: GAME\n"
                       "DISPLAY: SOFTTRI\n") +
           "HOME_TEAM_ID: " + std::to_string(MKDATA_HOMETEAM) + "\n" +
           "AWAY_TEAM_ID: " + std::to_string(MKDATA_AWAYTEAM) + "\n" +
           "HALF_MINUTES: 1\n"
           "[/QRM_COMMAND_FILE]\n";
}

// make run's player: every five seconds of game time for a quarter of an
// hour, a Return press (it moves the screens outside the match on), then
// 2.5 seconds later a press of B, the keyboard pad's first button, which
// confirms the match's panels (the half-time statistics, the end panels).
// The computer's play ignores both.
std::string matchinput()
{
    std::string s = "# make run: Return, then B, every five seconds of game time\n";
    for (int ms = 10000; ms <= 15 * 60 * 1000; ms += 5000) {
        s += std::to_string(ms) + " key RETURN press\n";
        s += std::to_string(ms + 2500) + " key B press\n";
    }
    return s;
}

} // namespace

bool mkshell(const std::string& dir)
{
    return mkdata_write(dir + "/setup/3doptions.dat", std::string(OPTIONS3D)) &&
           mkdata_write(dir + "/match.cmd", matchcommands()) && mkdata_write(dir + "/input/match.txt", matchinput());
}
