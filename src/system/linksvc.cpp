// The link screens' table of network operations (filled in SETUP_bindservices).
#include "system/linksvc.h"

LinkServices linkservices = {};
