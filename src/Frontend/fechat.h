// The chat window of the linked screens: three lines of what the machines
// said ("DOG1".."DOG3") and the line being typed ("DOG4") in the text area
// "TAT1", the screen's controller slot 16.  F4 or F11 opens and closes it;
// Return sends the typed line to every machine as "name: text", the name
// the machine's own on the link screens (FE_machineName).
//
//     ChatWindow chat{};                  // in the screen's locals
//     FE_chatStep(&chat);                 // every frame the screen shows
#pragma once
#include <cstdint>

constexpr int FE_CHATSLOT = 16;
constexpr int FE_CHATTEXT = 256;
constexpr int FE_CHATINPUT = 64;        // characters typed at most
// The key codes of F4 and F11: either opens and closes the window.
constexpr uint32_t FE_CHATKEY1 = 15872, FE_CHATKEY2 = 22272;

struct ChatWindow {
    uint32_t state;                     // 0 closed, 1 opening, 2 open, 4 closing (3: cleared on close)
    char message[FE_CHATTEXT];          // what is sent and what is received
    char lines[3][FE_CHATTEXT];
    char input[FE_CHATTEXT];
    uint32_t lineCount;
};
static_assert(sizeof(ChatWindow) == 1288);

// The lobby screens' window, the one the framework's screen tick steps.
extern ChatWindow FE_lobbyChat;

int FE_chatStep(ChatWindow* chat);
int FE_closeChat(ChatWindow* chat);
// A text as one line, or as two when it is wider than the text area.
void FE_addChatText(ChatWindow* chat, const char* text);
// One line at the bottom; the lines above scroll up from the third on.
void FE_addChatLine(ChatWindow* chat, const char* text);
// The open window again on a screen that has its lines: bound anew.
void FE_reopenChat();
// The width of a text in spacing style 1.
int32_t FE_chatTextWidth(const char* text);
