// Kesto, the game program.
#include "system/bind/bindsvc.h"
#include "system/main.h"

int main(int argc, char** argv)
{
    SETUP_bindservices();
    return MAIN_run(argc, argv);
}
