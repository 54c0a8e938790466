// The front end's lines in the KESTO_TRACE file (system/trace.h), F being
// the front end's frame the display shows next (frames the front end
// presented, counted over the run of the program, plus one):
//
//   fe frame F screen SCnn enter|exit       a screen entered or left
//   fe frame F highlight ID                 the highlight moved to ID
//   fe frame F dialog STRING answer A       a dialog was answered
//   fe frame F sum C                        frame F presented; C the checksum
//                                           of the image (16 hex digits)
//   fe exit CODE                            a front-end run ended
//   fe prepare MODE home H away A           the match it left for
//   fe conditions half M weather W day D    its half length in minutes, weather, day word
//   fe missing object|shape|bank NAME in SCnn
//                                           something a screen names is not
//                                           there (once a screen entry)
#pragma once
#include <cstdint>

struct WIND;

void FE_traceScreen(const char* name, int enter);
// Names the screen for an input script's "after SCnn" lines.
void FE_markScreen(const char* name);
void FE_traceHighlight(uint32_t id);
void FE_traceDialog(const char* text, int answer);
void FE_traceExit(int code);
void FE_tracePrepare(int mode, int home, int away);
// The match's half length (minutes), weather and day-or-night word as prepared.
void FE_traceConditions(int half, int weather, int dayornight);
void FE_traceMissing(const char* what, const char* name);
// Forgets what was said missing (each screen entry).
void FE_traceNewScreen();
// The front end put a frame on the display.
void FE_countPresented();
// The presented frame's checksum line (only while tracing).
void FE_traceFrame(WIND* image);
uint64_t FE_presentedFrames();
// A user's profile after a match: "fe record user ABC side 0 played 1".
void FE_traceRecord(const char* name, int side, int played);
// The user panel's steps: "fe frame N panel open 0", "... panel initials ABC".
void FE_tracePanel(const char* step, const char* value);
// What a statistics page shows, one line: "fe frame N figures TEXT".
void FE_traceFigures(const char* text);
// A screen starts fading out ("fe frame N fade out"): the frames before it
// show the screen still.
void FE_traceFadeOut();
