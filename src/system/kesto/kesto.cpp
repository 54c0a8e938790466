// Kesto, the game program.
#include "system/bind/bindsvc.h"
#include "system/main.h"
#include "win/startup.h"

int main(int argc, char** argv)
{
    // A player's or the system's request to end is taken at any moment, as
    // the window's close is.
    catchquitsignals();
    SETUP_bindservices();
    return MAIN_run(argc, argv);
}
