#include "audio/audparts.h"

AudioParts audparts = {};
