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
// its first division).  The training file runs the practice drill between
// them instead of a match.
std::string matchcommands(const char* mode = "GAME")
{
    return std::string("[QRM_COMMAND_FILE]\n"
                       "GAMEMODE: ") + mode + "\n"
                       "DISPLAY: SOFTTRI\n" +
           "HOME_TEAM_ID: " + std::to_string(MKDATA_HOMETEAM) + "\n" +
           "AWAY_TEAM_ID: " + std::to_string(MKDATA_AWAYTEAM) + "\n" +
           "HALF_MINUTES: 1\n"
           "[/QRM_COMMAND_FILE]\n";
}

// make run-match's player: every five seconds of game time for a quarter of an
// hour, a Return press (it moves the screens outside the match on), then
// 2.5 seconds later a press of B, the keyboard pad's first button, which
// confirms the match's panels (the half-time statistics, the end panels).
// The computer's play ignores both.
std::string matchinput()
{
    std::string s = "# make run-match: Return, then B, every five seconds of game time\n";
    for (int ms = 10000; ms <= 15 * 60 * 1000; ms += 5000) {
        s += std::to_string(ms) + " key RETURN press\n";
        s += std::to_string(ms + 2500) + " key B press\n";
    }
    return s;
}

// A training session lasts until the player leaves it with Q (the drills
// restart by themselves): from a minute of game time on, Q held for half a
// second every five seconds, in case a press falls on a drill's kick-off,
// when the key does nothing.
std::string traininginput()
{
    std::string s = "# training.cmd: Q from a minute of game time on\n";
    for (int ms = 60000; ms <= 5 * 60 * 1000; ms += 5000)
        s += std::to_string(ms) + " key Q press 500\n";
    return s;
}

} // namespace

bool mkshell(const std::string& dir)
{
    return mkdata_write(dir + "/setup/3doptions.dat", std::string(OPTIONS3D)) &&
           mkdata_write(dir + "/match.cmd", matchcommands()) && mkdata_write(dir + "/input/match.txt", matchinput()) &&
           mkdata_write(dir + "/training.cmd", matchcommands("TRAINING")) &&
           mkdata_write(dir + "/input/training.txt", traininginput());
}
