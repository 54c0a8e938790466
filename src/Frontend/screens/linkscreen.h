// What the cable and modem link screens (SC73, SC74) share: the link
// kind's screens, the session's names, the name objects, continuing,
// disconnecting and leaving with the custom teams.
#pragma once
#include <cstdint>

struct ScreenState;

constexpr int LINK_MESSAGEFRAMES = 25;
// The link screens' language strings.
enum : int {
    LINKSTR_PORT0 = 323,        // 323..326: "Port 1".."Port 4"
    LINKSTR_CONNECTED = 341, LINKSTR_DIALLING = 343, LINKSTR_FAILED = 344, LINKSTR_ALONE = 382,
    LINKSTR_NOMODEM = 383, LINKSTR_CANCELLED = 419, LINKSTR_WAITING = 461,
};

// Machines linked: at least two.
int LINK_linked();
// The front end's teams and match kind for a new link, and the session's
// player and game names from the link globals.
void LINK_newLinkDefaults();
void LINK_giveNames();
// The name objects: the machine name and the two linked machines'.
void LINK_showNames(uint32_t machine, uint32_t first, uint32_t second);
// The parts of a link screen's view its messages and its connect use: the
// state, which is MESSAGESTATE while a message shows (the cable screen's
// 2, the modem's 3), its countdown, and whether the machines are linked.
struct LinkView {
    uint32_t* state;
    uint32_t* countdown;
    uint32_t* connected;
    uint32_t messageState;
};
// A message shown for LINK_MESSAGEFRAMES frames.
void LINK_message(const LinkView& v, int textId);
// A connect's result R: two machines (COMM_CONNECTED) exchange their
// names, SHOWNAMES shows them, LOOK(1) gives the connected look, message
// 341; a cancel shows CANCELLED, anything else 344.
void LINK_connected(const LinkView& v, int r, void (*shownames)(), void (*look)(int on), int cancelled);
// Continue: to the team choice with two machines, else message 382 with
// the input off for LINK_MESSAGEFRAMES frames.  1 when it leaves.
int LINK_continue(const LinkView& v);
// The disconnect button while linked: the session ends, the table clears.
void LINK_disconnect();
// A finished machine name entry: never empty.
void LINK_machineNameDone();
// Leaving the screen: linked, the custom teams go across (link kind
// stays); not linked, they are restored and the link kind becomes 0.
void LINK_exit(int kind);
// Left / right on the link-type button: the link screen before or after
// this kind (lobby, cable, modem round).
void LINK_otherScreen(int kind, int right);
// Back to the main menu (link kind 0).
void LINK_back();
struct NameEntry;
// A on the machine name "bk03" (its entry, 12 characters, ends with
// FEMSG_USER_MESSAGE_1) or on Back "BC01".
void LINK_nameOrBack(ScreenState* screen, NameEntry* entry, uint32_t id);
// Left or right on the link-type button (the other link screens) or left
// on Back (the main menu): 1 when it was one of those.
int LINK_sideways(int kind, int message, uint32_t parameter);
// The link-type button taken in hand, so left and right go on round the
// link screens; after the entry, for a screen come to from another link
// screen (from the main menu the entry does it).
void LINK_selectLinkType(ScreenState* screen);
void LINK_postEnter(ScreenState* screen);
// The message box's countdown ran out: input on, the Escape guard armed.
void LINK_messageDone();
// A language string with up to two "%s" filled with texts ("%%" a per
// cent sign; any other "%" is copied as it stands): the string comes from
// a data file and is never a format of its own.
void LINK_format(char* out, int size, const char* format, const char* first, const char* second);

// The cable and modem screens' message run.  The locals are reserved
// (cleared) under the tag at FEMSG_PRE_ENTER, then 'enter' runs (without
// memory, the plain set-up); they are freed and the address book saved at
// FEMSG_PURGE.  While they exist 'handle' sees each message first (-1:
// go on); then the shared ones: the tick, the post-entry, the exit with
// the link kind, the machine name's end, left and right, the machine name
// and Back chosen, and any other button ('selected', -1: on to the base
// handler).  A running name entry
// takes every key itself.
struct LinkScreen {
    void** locals;
    const char* tag;
    int size;
    int kind;                   // 1 cable, 2 modem
    NameEntry* (*entry)();      // the screen's name entry, in the locals
    void (*enter)(ScreenState* screen, int message, uint32_t parameter);
    void (*tick)();
    void (*shownames)();
    int (*handle)(ScreenState* screen, int message, uint32_t parameter);
    int (*selected)(ScreenState* screen, uint32_t id);
};
int LINK_runScreen(const LinkScreen& s, ScreenState* screen, int message, uint32_t parameter);
