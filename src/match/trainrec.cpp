// The training record, read by the scene as well as the drills.
#include "match/train.h"

TrainingState trainingstate;
