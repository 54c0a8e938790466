// What the front end's framework calls in its own modules that are built
// later: the shape cache, badges and font; the fades; the mouse; the modal
// dialogs' drawn form; the chat window.  Each module fills its entries when
// it lands (or replaces the call by a direct one); an empty entry means the
// module is not there, and the framework does what the comment says.
#pragma once
#include <cstdint>

struct FeObject;

struct FeHooks {
    // Shape cache, badges and font.
    void* (*loadShapeFile)(uint32_t code);         // a layout's vpath preload; absent: none
    void (*refreshTeamBadges)();                   // after every screen entry; absent: as the layout has them
    void (*openFont)();                            // absent: object texts draw nothing
    void (*closeFont)();
    // Fades: absent, screens change at once and both levels stay 255.
    void (*initFade)();
    void (*clearFade)();
    void (*setFadeKind)(int kind);                 // 0 none, 1 screen, 2 objects
    int (*fadeOut)();                              // 1 when it faded
    void (*fadeIn)();
    // Mouse: absent, there is no mouse (the settings' flag stays off).
    void (*mouseOpen)();
    void (*mouseClose)();
    int (*mousePresent)();                         // the mouse record exists
    void (*mouseUpdate)(int x, int y, int buttons);   // buttons: 1 left, 2 right, 3 both
    void (*mouseUpdateCursor)();
    FeObject* (*mouseFindObject)();                // the selectable object under the cursor
    int (*mouseOverObject)(const FeObject* object);
    void (*mouseResetScreen)();                    // a screen's own mouse words, at its purge
    // Modal dialogs' drawn form: absent, dialogs are message boxes.
    void (*initDialogs)();
    void (*closeDialogs)();
    int (*dialogShowing)();
    // The network screens' chat window ("DOG1").
    int (*chatState)();
    void (*setChatState)(int state);
    void (*chatService)();
    void (*chatReset)();                           // at screen entry unless its state is 3
    // The match presentation's line flag: while non-zero the awards screen
    // leaves its player-of-the-match line unformatted; absent: 0.
    int32_t (*presentationLineFlag)();
};
extern FeHooks fehooks;
