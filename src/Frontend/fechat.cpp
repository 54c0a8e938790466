// The chat window.
#include "Frontend/fechat.h"

#include <cstdio>
#include <cstring>

#include "Frontend/feaddr.h"
#include "Frontend/fectrl.h"
#include "Frontend/fefont.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/fetrace.h"
#include "system/inputsvc.h"

ChatWindow FE_lobbyChat;

namespace {

enum : uint32_t { CLOSED = 0, OPENING = 1, OPEN = 2, CLEARED = 3, CLOSING = 4 };
constexpr int SEND = 27, TAKE = 28;
constexpr uint32_t BACKSPACE = 8, ENTER = 13;
constexpr int32_t INPUTMARGIN = 12;

constexpr uint32_t LINEIDS[4] = {FEOBJ_id("DOG1"), FEOBJ_id("DOG2"), FEOBJ_id("DOG3"), FEOBJ_id("DOG4")};

// The text area's width; without one there is no limit.
int32_t areawidth()
{
    const FeObject* o = FEOBJ_findObject(FEOBJ_id("TAT1"));
    return o ? o->f.width : INT32_MAX;
}

bool ischatkey(uint32_t key)
{
    return key == FE_CHATKEY1 || key == FE_CHATKEY2;
}

// The characters the input line takes: space, '!', digits, '?' .. 'Z' and
// '`' .. 'z'.
bool typeable(uint32_t key)
{
    return key == 32 || key == 33 || (key >= 48 && key <= 57) || (key >= 63 && key <= 90) ||
           (key >= 96 && key <= 122);
}

void redrawlines()
{
    for (uint32_t id : LINEIDS)
        if (FeObject* o = FEOBJ_findObject(id))
            FEOBJ_setRedraw(o);
}

void bind(ChatWindow* c)
{
    for (int i = 0; i < 3; i++)
        FEOBJ_textPointer(LINEIDS[i], c->lines[i]);
    FEOBJ_textPointer(LINEIDS[3], c->input);
    redrawlines();
}

void hide(ChatWindow* c)
{
    FE_setControllerEnabled(FE_CHATSLOT, 0);
    c->state = CLOSED;
    FE_setKeyNavigation(1);
}

// A message block waiting from the session: used up to its first NUL
// within the block.
bool takeblock(ChatWindow* c)
{
    memset(c->message, 0, sizeof c->message);
    if (!svc_command(TAKE, c->message, (int)sizeof c->message))
        return false;
    c->message[sizeof c->message - 1] = 0;
    return true;
}

void send(ChatWindow* c)
{
    // A long line is cut to the block (the result looked at, so the
    // compiler knows the cut is meant).
    if (snprintf(c->message, sizeof c->message, "%s: %s\n", FE_machineName, c->input) < 0)
        c->message[0] = 0;
    // A line the session refused (a link too busy to queue it) stays in
    // the input line for the next Return rather than being lost.
    if (svc_command(SEND, c->message, (int)strlen(c->message) + 1))
        c->input[0] = 0;
}

void type(ChatWindow* c, uint32_t key)
{
    const size_t length = strnlen(c->input, FE_CHATINPUT);
    if (key == BACKSPACE) {
        if (length > 0)
            c->input[length - 1] = 0;
    } else if (key == ENTER) {
        if (length > 0)
            send(c);
    } else if (typeable(key) && length < FE_CHATINPUT &&
               FE_chatTextWidth(c->input) < areawidth() - INPUTMARGIN) {
        c->input[length] = (char)key;
        c->input[length + 1] = 0;
    }
    redrawlines();
}

void open(ChatWindow* c)
{
    FE_setKeyNavigation(0);
    if (FE_keyReady()) {
        const uint32_t key = FE_takeKey();
        if (ischatkey(key)) {
            hide(c);
            return;
        }
        type(c, key);
    }
    if (takeblock(c))
        FE_addChatText(c, c->message);
}

} // namespace

int32_t FE_chatTextWidth(const char* text)
{
    int32_t width = 0;
    for (const char* p = text; *p; ++p)
        width += FE_charWidth((uint8_t)*p, 1);
    return width;
}

int FE_chatStep(ChatWindow* c)
{
    switch (c->state) {
    case CLOSED:
        if (svc_machinecount() < 2 || !FE_getKeyNavigation())
            break;
        if (ischatkey(FE_peekKey())) {
            FE_takeKey();
            c->state = OPENING;
        } else if (takeblock(c)) {
            c->state = OPENING;
            FE_addChatText(c, c->message);
        }
        break;
    case OPENING:
        FE_setControllerEnabled(FE_CHATSLOT, 1);
        bind(c);
        c->state = OPEN;
        FE_setKeyNavigation(0);
        // "chatopen" in the trace: a key typed before it is no chat text
        // (an input script types once it came).
        FE_traceFigures("chatopen");
        break;
    case OPEN:
        open(c);
        break;
    case CLOSING:
        hide(c);
        break;
    default:
        break;
    }
    return 0;
}

int FE_closeChat(ChatWindow* c)
{
    if (c->state == CLEARED) {
        memset(c->lines, 0, sizeof c->lines);
        c->lineCount = 0;
    }
    // A window closed as its screen goes gives the keys back: left off,
    // the next screen would take this machine's keys as text, off the
    // linked machines' shared pad.
    const bool took = c->state == OPENING || c->state == OPEN || c->state == CLOSING;
    FE_setControllerEnabled(FE_CHATSLOT, 0);
    c->state = CLOSED;
    if (took)
        FE_setKeyNavigation(1);
    return 0;
}

void FE_addChatText(ChatWindow* c, const char* text)
{
    // "chat NAME: TEXT" in the trace (an input script can wait for it).
    char line[FE_CHATTEXT + 8];
    snprintf(line, sizeof line, "chat %.*s", (int)strcspn(text, "\n"), text);
    FE_traceFigures(line);
    const int32_t area = areawidth();
    if (FE_chatTextWidth(text) <= area) {
        FE_addChatLine(c, text);
        return;
    }
    // The longest beginning that fits, then the rest from the first
    // character that did not.
    char first[FE_CHATTEXT];
    int32_t width = 0;
    size_t n = 0;
    while (text[n] && n < sizeof first - 1) {
        const int32_t w = FE_charWidth((uint8_t)text[n], 1);
        if (width + w > area)
            break;
        width += w;
        n++;
    }
    memcpy(first, text, n);
    first[n] = 0;
    FE_addChatLine(c, first);
    FE_addChatLine(c, text + n);
}

void FE_addChatLine(ChatWindow* c, const char* text)
{
    if (++c->lineCount >= 3) {
        memcpy(c->lines[0], c->lines[1], sizeof c->lines[0]);
        memcpy(c->lines[1], c->lines[2], sizeof c->lines[1]);
        c->lineCount = 2;
    }
    // Texts longer than a line are cut.
    snprintf(c->lines[c->lineCount], sizeof c->lines[0], "%s", text);
    redrawlines();
}

void FE_reopenChat()
{
    if (FE_lobbyChat.state == OPEN && FEOBJ_findObject(LINEIDS[0]))
        FE_lobbyChat.state = OPENING;
}
