// The closing screen.
#include "Frontend/screens/fesc05.h"

#include "Frontend/femain.h"
#include "Frontend/fenav.h"
#include "Frontend/fescreen.h"
#include "Frontend/feshape.h"

namespace {

// Counts ticks from entry and, once the limit is passed, purges the screen and sets the quit exit
// code.
uint32_t frames;

} // namespace

uint32_t SC05_frameCount()
{
    return frames;
}

int FESC05(ScreenState* screen, int message, uint32_t)
{
    switch (message) {
    case FEMSG_PRE_ENTER:
        FE_resetEscape();
        frames = 0;
        FE_setTeamBadges(-1, -1);
        return 0;
    case FEMSG_TICK_SCREEN:
        // Counted before the test, so ticks 1 to 600 stay and tick 601 leaves.
        if (++frames <= SC05_FRAMES)
            return 0;
        FE_sendMessage(screen, FEMSG_PURGE, 0);
        FE_setExitCode(FE_EXIT_QUIT);
        return FEMSG_RETURN_CANCEL_FURTHER_PROCESSING;
    default:
        return 0;
    }
}
