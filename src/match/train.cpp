// The training record.
#include "match/train.h"

TrainingState trainingstate;
