// The framework's hooks bound to the fades, the mouse and the dialogs.
#include "Frontend/febind.h"

#include "Frontend/fechat.h"
#include "Frontend/fedialog.h"
#include "Frontend/fefade.h"
#include "Frontend/fehooks.h"
#include "Frontend/femouse.h"
#include "Frontend/screens/fesc69.h"

// Points the shared fehooks table at the fade, mouse, dialog and chat functions; it only assigns,
// so a second call does no more than restore the same bindings.
void FE_bindModules()
{
    FeHooks& h = fehooks;
    h.initFade = FE_initFade;
    h.clearFade = FE_clearFade;
    h.setFadeKind = FE_setFadeKind;
    h.fadeOut = FE_fadeOut;
    h.fadeIn = FE_fadeIn;
    h.mouseOpen = [] { FEMOUSE_open(); };
    h.mouseClose = FEMOUSE_close;
    h.mousePresent = [] { return FEMOUSE_record() ? 1 : 0; };
    h.mouseUpdate = [](int x, int y, int buttons) { FEMOUSE_update(x, y, buttons); };
    h.mouseUpdateCursor = FEMOUSE_updateCursor;
    h.mouseFindObject = FEMOUSE_findObject;
    h.mouseOverObject = FEMOUSE_isOverObject;
    h.mouseResetScreen = FEMOUSE_resetScreen;
    h.initDialogs = FE_initDialogs;
    h.closeDialogs = FE_closeDialogs;
    h.dialogShowing = FE_dialogShowing;
    h.chatState = [] { return (int)FE_lobbyChat.state; };
    // Stores the state alone; the window follows at the next chatService, so 4 hides it and
    // returns key navigation only then.
    h.setChatState = [](int state) { FE_lobbyChat.state = (uint32_t)state; };
    h.chatService = [] { FE_chatStep(&FE_lobbyChat); };
    // Wipes the three lines only if the state is 3 at this point; from any other state they
    // survive the close.
    h.chatReset = [] { FE_closeChat(&FE_lobbyChat); };
    SC69_userPanel = SC69_openPanel;
}
