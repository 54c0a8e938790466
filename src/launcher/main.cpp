// vantrel: the CD's autoplay launcher.
#include "launcher/startup.h"

int main()
{
    return launcher_main();
}
