// Binds the showing methods (dialog, slide show, movie player, window
// object) into the vocabulary.  Start-up calls it once; false when a name
// is missing from the vocabulary.
#pragma once

bool register_dialog_natives();
