// SC43, the player profile: the focused player's name, team, badge,
// rating, shirt number and position, his competition statistics (saves
// and clean sheets for a goalkeeper, goals and assists for the others,
// with the points they make) and the level marks of his ten attributes.
// B returns where it came from.
#pragma once
#include <cstdint>

struct PlayerView;
struct ScreenState;

int FESC43(ScreenState* screen, int message, uint32_t parameter);

// The ten attributes shown, as attribute indexes of a PlayerView; the
// gains record holds one nibble each in this order.
constexpr int SC43_ATTRIBUTES = 10;
constexpr int SC43_SHOWN[SC43_ATTRIBUTES] = {4, 1, 7, 8, 11, 10, 12, 6, 14, 13};

// The transfer screen's list mode (1 its squad, 2 the offers), which it
// sets before it shows a player here; offers get their gains seeded.
extern uint8_t SC43_transferMode;

// A player offered in a season: the gains his attributes have grown by at
// the current fixture's date over the season's scaled attributes (each
// difference held to 0..15), stored as his gains.
void SC43_seedGains(int player);
// The level marks of the ten values: row a's marks "Sa00".."Sa04" show
// the band's shape ("SM02" 1..5, "SM01" 6..10, "SM00" 11..15) and as many
// marks as the value reaches into its band; 0 shows none.
void SC43_showLevelMarks(const uint8_t values[SC43_ATTRIBUTES]);
// The values shown while the screen shows (null otherwise).
const uint8_t* SC43_values();
