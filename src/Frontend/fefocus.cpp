// The focused team and player.
#include "Frontend/fefocus.h"

TeamFocus FE_teamFocus;
PlayerFocus FE_playerFocus;
