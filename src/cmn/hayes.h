// Hayes modems on serial ports: AT commands with their echo checked, the
// modem's responses matched against a table of 20 (words or numeric
// forms), attention, reset, hang-up, dial and answer; and the Hayes-modem
// link (LinkOps) with its opener and the hang-up system task.
//
// Bytes from a modem are outside input: the matcher reads at most
// HAYES_WINDOW characters and answers only codes of the table or of the
// digit rule.
#pragma once
#include <atomic>
#include <cstdint>

#include "cmn/pktconn.h"

constexpr int HAYES_WINDOW = 41;
constexpr int HAYES_ROWS = 20;
// The longest command sent (49 characters; 50 and more are refused).
constexpr int HAYES_MAXCOMMAND = 49;

struct HAYESRESPONSE {
    int32_t code;
    const char* words;
    const char* numeric;
};
extern const HAYESRESPONSE hayesresponses[HAYES_ROWS];

// Commands (each followed by a carriage return, but the escape).
extern const char HAYES_RESET[];    // "ATZS7=60S11=55"
extern const char HAYES_RESULTS[];  // "ATE1Q0X4"
extern const char HAYES_HANGUP[];   // "ATH0"
extern const char HAYES_QUIET[];    // "ATM0"
extern const char HAYES_AUTOANSWER[];   // "ATS0=1"
extern const char HAYES_DIAL[];     // "ATD"
extern const char HAYES_INIT[];     // "AT"
extern const char HAYES_ESCAPE[];   // "+++"
extern const char HAYES_ECHO[];     // "ATE1"

// The response being read: characters below 32 stored as '_', and where
// the first digit came.
struct HAYESREAD {
    char text[HAYES_WINDOW + 1];
    int32_t length;
    int32_t firstdigit;     // -1: none yet
};
constexpr int32_t HAYES_MORE = -1000;

void hayesreadstart(HAYESREAD* r);
// Takes one received byte: the matched code, HAYES_MORE while no answer,
// or -1 when the window filled without a match.  'numericmode' is the
// numeric-mode-seen flag (set by a numeric match, read by the digit
// rule); 'matched' gets the row's text that matched (null for the digit
// rule).
int32_t hayesfeed(HAYESREAD* r, uint8_t byte, int* numericmode, const char** matched);

// Module state.
extern std::atomic<int> hayesabort;     // set when a wait reported a break
extern std::atomic<int> hayesnumeric;   // numeric responses seen

// Whether a text may be sent as a command: no character below 32, shorter
// than 50.
int hayessafe(const char* text);

// Sends a command and reads its echo, for a fifth of a second on the
// timer's clock once the command has gone; 1 when the echo came.  'flush'
// throws away what waits first.
int modemcommand(int port, const char* text, int flush);
// Waits up to 'ticks' for a response: its code, -1 (none, or the window
// filled) or -3 (a break).
int32_t modemresponse(int port, uint32_t ticks);
// "+++" with guard times, then "AT": 1 when the modem answered OK.
int modemattention(int port);
// The initialisation text, then (when that did not give OK) the result
// settings: the response code, -2 when an echo failed.
int32_t modemreset(int port, const char* init);
int32_t modemhangup(int port);
int32_t modemfullreset(int port);
// Hangs up, then dials prefix (null: "ATD") + T or P + number.
int modemdial(int port, const char* number, const char* prefix, int tone);
// Hangs up, then answers on the first ring.
int modemanswer(int port);
// 0 still waiting, a connect code when connected, 4 failed.
int32_t modemconnectpoll(int port);

// The Hayes-modem link and its opener (link kind 4).
extern const LinkOps hayeslinkops;
int32_t openhayesconnection(PKTCONN* conn, int32_t payload, int32_t windowbits);
// The hang-up system task (registered by a close).
int hayeshanguptask(int32_t arg, int32_t late);

// The library waits the modem code uses: n ticks, running system tasks on
// the main thread, sleeping elsewhere; 1 when a task reported a break.
int modemwait(uint32_t ticks);
// The timer rate the link times derive from (100 while the timer is off).
int32_t modemrate();
// A line at the modem log level.
void modemlog(const char* format, ...) __attribute__((format(printf, 1, 2)));
