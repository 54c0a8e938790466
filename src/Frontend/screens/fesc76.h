// The custom teams menu: the editor ("BT03", only when a custom team
// exists, else string 431 and the menu stays), the custom teams and export
// screen and the import screen (their buttons' gotos), over the backdrop
// bank "BKCT".
#pragma once
#include <cstdint>

struct ScreenState;

int FESC76(ScreenState* screen, int message, uint32_t parameter);
