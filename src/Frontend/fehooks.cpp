// The front end's seams to its later modules.
#include "Frontend/fehooks.h"

FeHooks fehooks;
