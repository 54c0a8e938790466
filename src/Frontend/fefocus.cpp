// The focused team.
#include "Frontend/fefocus.h"

TeamFocus FE_teamFocus;
