// The two effect banks: the game bank "game00.bnk" (ball, kicks, whistles,
// tackles, crowd stings, weather and the front end's interface sounds) and
// the player bank "plrs00.bnk" (players' shouts), the interface sounds and
// the engine's two play slots.
#pragma once
#include <cstdint>

struct AudioBanks {
    void* gameImage;
    int32_t gameHandle;                // -1 when not loaded
    uint32_t gameLoaded;
    void* playerImage;
    int32_t playerHandle;
    uint32_t playerLoaded;
    uint32_t uiVolume;                 // percent; 0 until the front end sets it
    uint32_t nextUiTick;               // library ticks
};
extern AudioBanks audbanks;

void AUD_gamebankload();
void AUD_playerbankload();
void AUD_gamebankfree();
void AUD_playerbankfree();
void AUD_setuivolume(int percent);
// At most one interface sound every 20 library ticks.
void AUD_playuisound(int patch);
// The engine's slots 0 and 1.
void AUD_playsfx(int id, int volume);
void AUD_playpatch(int bank, int id, int pan, int volume);

// Forgets both banks without freeing (tests).
void AUD_banksclear();
