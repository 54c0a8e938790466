// The screens' handlers.
#include "Frontend/screens/fescreens.h"

#include "Frontend/fescreen.h"
#include "Frontend/screens/fesc04.h"
#include "Frontend/screens/fesc05.h"
#include "Frontend/screens/fesc08.h"
#include "Frontend/screens/fesc69.h"
#include "Frontend/screens/fesc21.h"
#include "Frontend/screens/fesc30.h"
#include "Frontend/screens/fesc31.h"
#include "Frontend/screens/fesc32.h"
#include "Frontend/screens/fesc33.h"
#include "Frontend/screens/fesc63.h"
#include "Frontend/screens/fesc02.h"
#include "Frontend/screens/fesc03.h"
#include "Frontend/screens/fesc13.h"
#include "Frontend/screens/fesc01.h"
#include "Frontend/screens/fesc34.h"
#include "Frontend/screens/fesc37.h"
#include "Frontend/screens/fesc38.h"
#include "Frontend/screens/fesc76.h"
#include "Frontend/screens/fesc77.h"
#include "Frontend/screens/fesc16.h"
#include "Frontend/screens/fesc07.h"
#include "Frontend/screens/fesc49.h"
#include "Frontend/screens/fesc50.h"
#include "Frontend/screens/fesc58.h"
#include "Frontend/screens/fesc22.h"
#include "Frontend/screens/fesc23.h"
#include "Frontend/screens/fesc72.h"
#include "Frontend/screens/fesc24.h"
#include "Frontend/screens/fesc28.h"
#include "Frontend/screens/fesc42.h"
#include "Frontend/screens/fesc43.h"
#include "Frontend/screens/fesc60.h"
#include "Frontend/screens/fesc09.h"
#include "Frontend/screens/fesc10.h"
#include "Frontend/screens/fesc26.h"
#include "Frontend/screens/fesc65.h"
#include "Frontend/screens/fesc11.h"
#include "Frontend/screens/fesc12.h"
#include "Frontend/screens/fesc75.h"
#include "Frontend/screens/fesc73.h"
#include "Frontend/screens/fesc74.h"

void FE_registerScreens()
{
    FE_setScreenHandler(4, FESC04);
    FE_setScreenHandler(5, FESC05);
    FE_setScreenHandler(8, FESC08);
    FE_setScreenHandler(69, FESC69);
    // The options.
    FE_setScreenHandler(21, FESC21);
    FE_setScreenHandler(30, FESC30);
    FE_setScreenHandler(31, FESC31);
    FE_setScreenHandler(32, FESC32);
    FE_setScreenHandler(33, FESC33);
    FE_setScreenHandler(35, FESC35);
    FE_setScreenHandler(63, FESC63);
    FE_setScreenHandler(2, FESC02);
    FE_setScreenHandler(3, FESC03);
    FE_setScreenHandler(13, FESC13);
    // The main menu.
    FE_setScreenHandler(1, FESC01);
    // The custom team editor, making and exporting custom teams, the custom
    // teams menu, importing custom teams and users, the credits.
    FE_setScreenHandler(34, FESC34);
    FE_setScreenHandler(37, FESC37);
    FE_setScreenHandler(38, FESC38);
    FE_setScreenHandler(76, FESC76);
    FE_setScreenHandler(77, FESC77);
    // The team sheet.
    FE_setScreenHandler(16, FESC16);
    FE_setScreenHandler(15, FESC15);
    FE_setScreenHandler(20, FESC20);
    FE_setScreenHandler(18, FESC18);
    FE_setScreenHandler(19, FESC19);
    // Seasons and custom cups.
    FE_setScreenHandler(50, FESC50);
    FE_setScreenHandler(55, FESC55);
    FE_setScreenHandler(49, FESC49);
    FE_setScreenHandler(62, FESC62);
    FE_setScreenHandler(58, FESC58);
    FE_setScreenHandler(59, FESC59);
    FE_setScreenHandler(7, FESC07);
    // The season lists: fixtures, tables, the team calendar, the review.
    FE_setScreenHandler(10, FESC10);
    FE_setScreenHandler(9, FESC09);
    FE_setScreenHandler(26, FESC26);
    FE_setScreenHandler(65, FESC65);
    // After the match: the awards and the last match's statistics.
    FE_setScreenHandler(72, FESC72);
    FE_setScreenHandler(75, FESC75);
    FE_setScreenHandler(73, FESC73);
    FE_setScreenHandler(74, FESC74);
    FE_setScreenHandler(22, FESC22);
    FE_setScreenHandler(23, FESC23);
    // The competition's statistics, the profiles and the user record.
    FE_setScreenHandler(28, FESC28);
    FE_setScreenHandler(61, FESC61);
    FE_setScreenHandler(29, FESC29);
    FE_setScreenHandler(42, FESC42);
    FE_setScreenHandler(43, FESC43);
    FE_setScreenHandler(60, FESC60);
    FE_setScreenHandler(24, FESC24);
    // A season's squads: player development and transfers.
    FE_setScreenHandler(11, FESC11);
    FE_setScreenHandler(12, FESC12);
}
