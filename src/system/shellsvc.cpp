#include "system/shellsvc.h"

ShellServices shellservices = {};
