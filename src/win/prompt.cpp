// Prompts over the display.
#include "win/prompt.h"

#include "cmn/memstd.h"
#include "cmn/systask.h"
#include "font/text.h"
#include "platform/display.h"
#include "win/ddraw.h"
#include "win/drawshp.h"
#include "win/initgrf.h"
#include "win/keys.h"
#include "win/startup.h"
#include "win/window.h"

// Drawing on the first video page shows once the page is presented.
void showdisplaypage()
{
    WINDISPLAY* rec = &windisplay;
    if (graphicsstate.load() == GRAPHICS_DDRAW && rec->ddraw && rec->primary)
        rec->ddraw->present();
}

namespace {

// A box drawn over the display, the area under it kept to put back.
struct Overlay {
    WIND* saved = nullptr;
    WINDSAVE window;
    TEXTSTATE text;
    int x, y;

    // The window and text state are saved before anything here changes them, and the mouse is
    // hidden before the grab so that the pointer is not kept as part of the picture. If
    // createwindow gives null the box still appears, but the area under it is not put back.
    Overlay(int x0, int y0, int width, int height) : x(x0), y(y0)
    {
        saved = createwindow(width, height, (int)displaydepth.load(), (uint32_t)defaultmemclass.load());
        savewindow(&window);
        savetext(&text);
        setfont(builtinfont2d());
        WIND* page = getpage1window();
        if (page)
            setwindowclip(page, x0, y0, x0 + width, y0 + height);
        hidemouse();
        displaywindow();
        if (saved)
            grabshapeat(reinterpret_cast<SHAPEHDR*>(saved->base), x0, y0);
    }
    // Back to the whole page, nothing selected, the picture shown.
    void drawn()
    {
        // Called once the box is drawn and before any wait, so that the mouse and the box are
        // visible meanwhile.
        showmouse();
        if (WIND* page = getpage1window())
            resetwindowclip(page);
        unsetwindow();
        showdisplaypage();
    }
    ~Overlay()
    {
        // The kept picture goes back first, again with the mouse hidden; then the text state and
        // window return to the values saved at the start. The copy is freed last, since drawshape
        // reads it.
        hidemouse();
        displaywindow();
        if (saved)
            drawshape(reinterpret_cast<const SHAPEHDR*>(saved->base), x, y);
        unsetwindow();
        showdisplaypage();
        showmouse();
        restoretext(&text);
        restorewindow(&window);
        if (saved)
            removewindow(saved);
    }
};

void centredtext(const char* text, int y)
{
    textcolour(rgbcolour(0xFFFFFFFF), rgbcolour(0xFF000000));
    textcen(text, y);
}

} // namespace

int promptbox(const char* text, int x, int y, int width, int height, uint32_t buttons)
{
    uint32_t key = 0, pressed = 0;
    {
        // The inner block ends the box's life before the answer is worked out, so the display is
        // restored by the time the caller acts on it.
        Overlay box(x, y, width, height);
        fillrect(x, y, width, height, rgbcolour(0xFF000000));
        drawbox(x + 4, y + 4, x + width - 5, y + height - 4, rgbcolour(0xFFAA0000));
        centredtext(text, y + 9);
        box.drawn();
        // Buttons already down must be let go first, or the click that led here would answer the
        // prompt at once.
        while (readmouse() & buttons) {
            runsystemtasks(0);
            threadsleep(1);
        }
        for (;;) {
            key = readkeyraw();
            pressed = readmouse() & buttons;
            // Every key ends the wait, but only the buttons in the mask do. System tasks keep
            // running in both loops.
            if (key || pressed)
                break;
            runsystemtasks(0);
            threadsleep(1);
        }
    }
    if (key == 'y' || key == 'Y')
        return 1;
    // A key outranks the mouse: 'n' with the left button down gives 0, while no key and pressed 3
    // gives 1.
    return !key && (pressed & 1) ? 1 : 0;
}

void exitprompt()
{
    if (graphicsstate.load() != GRAPHICS_NONE) {
        if (isthreadcurrent(nullptr)) {
            unsetwindow();
        } else {
            // Surface work in progress finishes first.
            LOCK sl = initthreads();
            enterlock(sl);
            leavelock(sl);
        }
    }
    int w = (int)displaywidth.load(), h = (int)displayheight.load();
    // The box is centred: on 640 x 480 it starts at 240, 232. Mask 7 lets three buttons end the
    // wait, but only bit 0 confirms.
    if (promptbox("Exit (Y/N)", w / 2 - 80, h / 2 - 8, 160, 24, 7))
        exitprogram();
}

void pausebox()
{
    int w = (int)displaywidth.load(), h = (int)displayheight.load();
    // The answer is dropped, as any key or the left button simply resumes.
    promptbox("PAUSE - PRESS ANY KEY TO RESUME", w / 2 - 144, h / 2 - 8, 288, 24, 1);
}

void messagebar(const char* text, uint32_t ticks)
{
    int w = (int)displaywidth.load(), h = (int)displayheight.load();
    // The bar lives until the function returns, so the rows under it come back right after
    // waitticks. With a height of 480 it covers rows 470 to 479.
    Overlay bar(0, h - 10, w, 10);
    fillrect(0, h - 10, w, 10, rgbcolour(0xFF000000));
    centredtext(text, h - 1 - 9);
    bar.drawn();
    waitticks(ticks);
}
