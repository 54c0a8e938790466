// The in-match menu: seven pages (panels) of widgets built from static
// layout tables, with keyboard, pad and mouse navigation, and the manager
// that opens one page at a time over the frozen match picture, keeps one
// page to return to and shows the confirmation box over the active page.
// The match session decides when a page opens and acts on its results.
//
//     MenuManager* m = MENU_new(font);        // match set-up
//     MENU_openPanel(m, MENU_PAUSE);
//     int r = MENU_update(m);                 // each step while a page is up
//     if (r == MENU_CLOSE) MENU_switchPanel(m);
//     MENU_animate(m); MENU_draw(m);          // each frame
//     MENU_delete(m);
//
// Game thread only.
#pragma once
#include <cstdint>

#include "scene/overlay/menuwidget.h"

struct GameFont;
struct TextureBank;

constexpr int MENU_PAGES = 7;
constexpr int MENU_BANKS = 13;
constexpr int32_t MENU_ARTBANKS = 10;    // searched by widgets and made into textures

// Pages.
enum : int32_t {
    MENU_NONE = -1,
    MENU_CONFIRM = 0,
    MENU_PAUSE = 1,
    MENU_STATS = 2,
    MENU_STATSPAGE = 3,
    MENU_FINAL = 4,
    MENU_RESTART = 5,
    MENU_REPLAY = 6,
};

// Input actions of readInput.
enum : int32_t {
    MENUA_NONE = -1,
    MENUA_UP = 0,
    MENUA_DOWN = 1,
    MENUA_RIGHT = 2,
    MENUA_LEFT = 3,
    MENUA_CHOOSE = 4,
    MENUA_BACK = 5,
    MENUA_MOUSE = 6,
    MENUA_CLICK = 7,
};

// Results of MENU_update.
enum : int32_t {
    MENUR_NONE = -1,
    MENUR_CHILD = 0,
    MENUR_CLOSE = 1,
    MENUR_RESTART = 2,
    MENUR_QUIT = 3,
    MENUR_REPLAY = 4,
    MENUR_STATS = 5,
    MENUR_YES = 6,
    MENUR_NO = 7,
};

// Interface sounds: a choice or back, a cursor or direction move.
constexpr int MENU_SOUNDCHOOSE = 80, MENU_SOUNDMOVE = 82;

// Input word bits the pages read.
constexpr uint32_t MENU_BUTTON1 = 0x10, MENU_BUTTON2 = 0x20;
constexpr uint32_t MENU_MOUSECLICK = 8;   // of the mouse flags (machine word bits 21-26)

// Where the pages read their input: the controller slots in the program;
// tests and the fuzz target put scripts in.  The pages read the words the
// session selected (currentinput); the blocking waits take fresh input
// with receive and run idle between reads.
struct MenuInput {
    int (*receive)();
    int (*pausekey)(int slot);
    uint32_t (*padword)(int slot);
    int (*pauseslot)();
    int (*islocal)(int slot);
    void (*idle)();
    // Selects the slot's input into currentinput (the button hook's work),
    // for a page opening before the session has polled through the hook.
    uint32_t (*select)(int slot);
};
extern MenuInput menuinput;
// The controller slots' calls and a wait turn that runs the system tasks
// and lets the clock move.
MenuInput MENU_defaultInput();

// The match camera's and the session's calls the pages make; tests record
// them.
struct MenuCalls {
    void (*selectRecord)(int32_t row, int32_t column);   // CAM_selectRecord
    void (*replayControl)(int32_t command, float amount); // CAM_replayControl
    int (*stepReplay)(int32_t frames);                  // SESSION_stepreplay, 16.16
};
extern MenuCalls menucalls;
MenuCalls MENU_defaultCalls();

struct MenuReading {
    uint32_t id;
    int32_t action;
};

class MenuPanel {
public:
    const MenuLayoutItem* layout = nullptr;
    MenuRect extent = {};
    int32_t staticCount = 0;
    MenuWidget** statics = nullptr;
    int32_t buttonCount = 0;
    MenuWidget** buttons = nullptr;
    int32_t selected = -1;
    int32_t hovered = 0;
    bool pointerActive = false;
    MenuWidget* pointer = nullptr;
    // The input of the previous read.
    uint32_t lastDirs = 0, lastButtons = 0;
    int32_t lastPause = 0;
    uint32_t lastMouseFlags = 0;

    explicit MenuPanel(const MenuLayoutItem* layout) : layout(layout) {}
    // Keys, buttons and directions held now act only once let go and
    // pressed anew.
    void ignoreHeld();
    virtual ~MenuPanel();
    virtual bool build(GameFont* font, TextureBank** banks, int32_t bankCount);
    virtual void moveTo(int32_t x, int32_t y);
    virtual bool open();
    virtual void animate();
    virtual void draw();
    virtual int32_t poll() { return MENUR_NONE; }
    virtual int32_t choose(int32_t, uint32_t) { return MENUR_NONE; }
    virtual void close();
    virtual int32_t pageIndex() const = 0;
    virtual int32_t nextPage() const { return MENU_NONE; }
    virtual void drawStatics();
    virtual void drawButtons();

    MenuWidget* findWidget(uint32_t id) const;
    void selectButton(uint32_t id);
    MenuReading readInput();
    // The highlighted button's id, 0 when none.
    uint32_t selectedId() const;
    // The grey rule: hidden in software rendering, else a text goes grey.
    void setGreyed(uint32_t id, bool greyed);
    void setText(uint32_t id, const char* text);
    void freeWidgets();

protected:
    void moveCursor(int step);
    void pressSelected();
};

class MenuCapturePanel : public MenuPanel {
public:
    bool continuePending = false;
    uint32_t* capture = nullptr;         // 640 x 480 words 0x00RRGGBB, behind a shape header
    float scale555[3] = {1.0f, 1.0f, 1.0f};
    float scale565[3] = {1.0f, 1.0f, 1.0f};

    using MenuPanel::MenuPanel;
    ~MenuCapturePanel() override;
    // The two team names into "tmhm" and "tmay".
    void teamNames();
};

class ConfirmPage : public MenuPanel {
public:
    using MenuPanel::MenuPanel;
    int32_t poll() override;
    int32_t pageIndex() const override { return MENU_CONFIRM; }
};

class PausePage : public MenuCapturePanel {
public:
    int32_t cameraOption1 = 0, cameraOption2 = 0;
    uint8_t* captureBlock = nullptr;     // the shape header and the words

    using MenuCapturePanel::MenuCapturePanel;
    ~PausePage() override;
    bool build(GameFont* font, TextureBank** banks, int32_t bankCount) override;
    bool open() override;
    int32_t poll() override;
    int32_t choose(int32_t answer, uint32_t id) override;
    int32_t pageIndex() const override { return MENU_PAUSE; }
    int32_t nextPage() const override { return MENU_CONFIRM; }
    void cameraTexts();
    // The back page into the capture words; false (and black) on failure.
    bool captureScreen();
};

class StatsPage : public MenuCapturePanel {
public:
    int32_t index;
    StatsPage(const MenuLayoutItem* layout, int32_t index) : MenuCapturePanel(layout), index(index) {}
    bool open() override;
    int32_t poll() override;
    int32_t pageIndex() const override { return index; }
};

class RestartPage : public MenuCapturePanel {
public:
    using MenuCapturePanel::MenuCapturePanel;
    bool open() override;
    int32_t poll() override;
    int32_t choose(int32_t answer, uint32_t id) override;
    int32_t pageIndex() const override { return MENU_RESTART; }
    int32_t nextPage() const override { return MENU_CONFIRM; }
};

class ReplayPage : public MenuPanel {
public:
    uint32_t lastPad = 0;
    bool dirPressed[4] = {};

    using MenuPanel::MenuPanel;
    bool open() override;
    int32_t poll() override;
    int32_t pageIndex() const override { return MENU_REPLAY; }
    void padForm(bool camera);
    void setPictures(uint32_t id, const char* normal, const char* pressed);
};

struct MenuManager {
    int32_t childPage = MENU_NONE;
    int32_t activePage = MENU_NONE;
    int32_t returnPage = MENU_NONE;
    uint32_t savedButtonId = MENU_END;
    GameFont* font = nullptr;
    MenuPanel** pages = nullptr;
    int32_t bankCount = 0;
    TextureBank** banks = nullptr;
};

// The layout tables (statics, "0000", buttons, "0000") by page.
const MenuLayoutItem* MENU_layout(int32_t page);
// A page of the factory table, not built; null for an unknown index.
MenuPanel* MENU_makePage(int32_t page);

bool MENU_create(MenuManager* m, GameFont* font);
void MENU_destroy(MenuManager* m);
void MENU_openPanel(MenuManager* m, int32_t page);
int32_t MENU_update(MenuManager* m);
void MENU_animate(MenuManager* m);
void MENU_draw(MenuManager* m);
void MENU_switchPanel(MenuManager* m);
void MENU_updatePauseButtons(MenuManager* m);
void MENU_setReplaySlider(MenuManager* m, int32_t position, int32_t length);
// The same on one page (the pause page, the replay page).
void MENU_pauseButtons(MenuPanel* pause);
void MENU_replaySlider(MenuPanel* replay, int32_t position, int32_t length);

// The session's table entries: a created manager on the game arena (its
// pages empty when MENU_create failed), freed with MENU_delete.
MenuManager* MENU_new(GameFont* font);
void MENU_delete(MenuManager* m);
int MENU_current(const MenuManager* m);
