// The focused team: the team screens name here the team whose profile a
// held team button shows, and the button to highlight again on return.
#pragma once
#include <cstdint>

struct TeamFocus {
    uint16_t team;
    uint32_t valid;
    uint32_t focusObject;       // the team button (0 none)
};
extern TeamFocus FE_teamFocus;

// The custom teams' ids start here; they have no profile.
constexpr uint16_t FE_FIRSTCUSTOMTEAM = 81;

// The focused player: the player screens name here the player whose
// profile a held row shows, the row object to highlight again on return,
// and the list row and team he was shown in.
struct PlayerFocus {
    uint16_t player;
    uint32_t valid;
    uint32_t focusObject;
    uint16_t row;
    uint16_t team;
};
extern PlayerFocus FE_playerFocus;
