// Modem lines through the telephony layer: the list of lines that carry
// data calls (at most 20), a line's name (the session's command 32) and
// the line chosen for the next modem link.
//
// The telephony layer is the platform's stand-in (platform/telephony.h):
// lines of KESTO_MODEMS, each a Hayes modem on a serial device.  Not done
// yet here: the telephony thread, the call set-up and its callback, the
// hand-off of a connected call to the serial ports, the modem link.
#pragma once
#include <cstdint>

constexpr int TAPI_MAXLINES = 20;

// Lists the lines on first use; the number listed.
int TAPI_linecount();
// The name of line n, or null past the last.
const char* TAPI_linename(int n);
// Chooses line n for the next modem link; n at or above the count stops
// the program ("invalid modem selected").
void TAPI_selectline(int n);
// The chosen line's device number (-1: none chosen yet).
int32_t TAPI_selecteddevice();
// Forgets the list (tests; a new KESTO_MODEMS is read at the next use).
void TAPI_forgetlines();
