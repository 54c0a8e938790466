// SC69, the controller screen: every pad of every machine pushes left to
// join the home team or right to join the away team (two a team), then
// Start (or select on "GO00") writes the choice into the input layer and
// moves on: to the line-up outside a match, back into the match inside.
#pragma once
#include <cstdint>

struct ScreenState;
struct ControllerTable;

int FESC69(ScreenState* screen, int message, uint32_t parameter);

// The screen's state while it is entered (-1 otherwise): 0 assigning, 1
// done, 3 leaving back, 4 user panel, 5 waiting for a pad's select.
int SC69_state();
// The working copy while the screen is entered (null otherwise).
ControllerTable* SC69_workingTable();
// The user panel opened for a row holding a pad: the row whose user is
// being chosen, state 4 until the panel's answers close it.  0 for a free
// row or while the screen is not entered.
int SC69_openUserPanel(int row);
// The user panel's opener (the panel's module sets it; null: there is no
// panel, and A on a row does nothing).  A on a placed row of this machine
// opens it for that row.
extern void (*SC69_userPanel)(int row);
// The opener the program binds: the panel for the row's pad's slot.
void SC69_openPanel(int row);
// The 10-byte block two linked machines meet on after the user panel.
extern const char SC69_HANDSHAKE[10];
