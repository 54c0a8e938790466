// Menu widgets: the rectangles of a 640 x 480 in-match page, each drawn as
// one textured quad with a picture for the states normal, highlighted and
// pressed, animated frame by frame while highlighted.  Kinds: a plain shape,
// a pulsing button (an overlay that grows and shrinks), a rotating emblem
// and a text.  Every widget is made from a static layout record and finds
// its pictures by name in the menu manager's art banks.
//
//     MenuWidget* w = MENUW_create(item.kind);
//     w->init(item, font, banks, 10);
//     w->setState(1);            // highlighted: its animation starts
//     w->animate(); w->draw();
//     MENUW_free(w);
//
// Game thread only.
#pragma once
#include <cstdint>

#include "7limra/glimradrv.h"

struct GameFont;
struct TextureBank;

// A four-character code, the first character in the highest byte.
constexpr uint32_t MENU_ID(const char (&s)[5])
{
    return (uint32_t)(uint8_t)s[0] << 24 | (uint32_t)(uint8_t)s[1] << 16 | (uint32_t)(uint8_t)s[2] << 8 |
           (uint32_t)(uint8_t)s[3];
}
constexpr uint32_t MENU_END = MENU_ID("0000");

enum : int32_t { MENUW_SHAPE = 0, MENUW_BUTTON = 1, MENUW_EMBLEM = 2, MENUW_TEXT = 3 };
enum : int32_t { MENUW_NORMAL = 0, MENUW_HIGHLIGHT = 1, MENUW_PRESSED = 2 };
enum : int32_t { MENUW_NOANIM = 0, MENUW_REPEAT = 1, MENUW_ONCE = 2 };

constexpr int MENUW_TEXTLEN = 64;              // 63 characters and a NUL
constexpr float MENUW_TEXEL = 1.0f / 256.0f;
constexpr float MENUW_INSET = 1.0f / 512.0f;
constexpr uint32_t MENUW_WHITE = 0xFFFFFFFF;

struct MenuLayoutFrames {
    int32_t count;
    char name[8];
};

struct MenuLayoutItem {
    uint32_t id;
    int32_t kind;                 // -1 in the end marker
    int32_t x, y, width, height;
    int32_t animMode;
    MenuLayoutFrames frames[3];   // normal, highlighted, pressed
    int32_t mirror;
    int32_t textId;               // language string of a text (0 none)
    uint32_t textColour[3];
};

struct MenuRect {
    int32_t left, top, right, bottom;
};

struct MenuFrameSlot {
    int32_t count;
    MenuRect* rects;
    int32_t bank;
};

class MenuWidget {
public:
    uint32_t id = 0;
    int32_t kind = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool greyed = false;
    bool shown = true;
    int32_t state = 0;
    int32_t animMode = 0;
    MenuFrameSlot frames[3] = {};
    int32_t frame = 0;
    bool animating = false;
    bool mirror = false;
    bool animGate = false;
    R3DVertex quad[4] = {};       // top left, top right, bottom right, bottom left
    int32_t bankCount = 0;
    TextureBank** banks = nullptr;

    virtual ~MenuWidget();
    virtual bool init(const MenuLayoutItem& item, GameFont* font, TextureBank** banks, int32_t bankCount);
    virtual bool draw();
    virtual bool animate();
    virtual void setPosition(int32_t x, int32_t y);
    virtual void setSize(int32_t width, int32_t height);
    virtual void setText(const char* text);
    virtual void setFrameShape(const char* name, int32_t slot, int32_t frame);
    virtual void setState(int32_t state);

    void show() { shown = true; }
    void hide() { shown = false; }
    void setFillPercent(float percent);
    // Text widgets only; the others ignore them.
    void setColourOverride(uint32_t colour);
    void setAlignment(int32_t align);

    // The quad's texture coordinates for a state's frame.
    void setUV(int32_t state, int32_t frame);
    // The shape's draw of the quad (texture, coordinates, R3D_drawQuad).
    bool drawShape();
};

class MenuShape : public MenuWidget {
public:
    void setState(int32_t state) override;
};

class MenuButton : public MenuShape {
public:
    R3DVertex overlay[4] = {};
    float stepX = 0, stepY = 0;
    int32_t loopFrame = 0;        // the first frame of the repeating part; 0 none
    int32_t inset = 5;

    bool init(const MenuLayoutItem& item, GameFont* font, TextureBank** banks, int32_t bankCount) override;
    bool draw() override;
    bool animate() override;
    void setState(int32_t state) override;
    void placeOverlay();
};

class MenuEmblem : public MenuShape {
public:
    float centreX = 0, centreY = 0;
    float relative[4][2] = {};
    float angle = 0;              // turns

    bool init(const MenuLayoutItem& item, GameFont* font, TextureBank** banks, int32_t bankCount) override;
    bool draw() override;
};

class MenuText : public MenuShape {
public:
    GameFont* font = nullptr;
    char text[MENUW_TEXTLEN] = {};
    uint32_t textColour[3] = {};
    uint32_t colourOverride = 0;
    int32_t alignment = 0;

    bool init(const MenuLayoutItem& item, GameFont* font, TextureBank** banks, int32_t bankCount) override;
    bool draw() override;
    void setText(const char* text) override;
};

// A widget of the kind on the game arena; null for an unknown kind or a
// full arena.
MenuWidget* MENUW_create(int32_t kind);
void MENUW_free(MenuWidget* w);
// The frame loop's step accumulator as the emblem and the replay camera
// controls scale it.
float MENUW_stepAmount();
// Text widgets: the colour they draw in now.
uint32_t MENUW_textColour(const MenuText& t);
