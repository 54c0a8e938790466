// Kesto with the match engine bound over the scaffold's stand-in players:
// the program's own start-up, session runners, frame loop, world, cut
// scenes and commentary, so the whole match path runs before the player
// AI is complete.  Tests only; the game never links the scaffold.
#include "system/bind/bindsvc.h"
#include "system/main.h"
#include "win/startup.h"

int main(int argc, char** argv)
{
    catchquitsignals();
    SETUP_bindservices();
    BIND_engine();
    return MAIN_run(argc, argv);
}
