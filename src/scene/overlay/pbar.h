// The player bars: the match's heads-up display for human players, drawn
// over the 3D picture after the match world.  A shot-power bar, the two
// teams' tactic panels, the ball owner's stamina with his name, and one
// sprint bar a human controller; each is an element made from a fixed
// descriptor, with its graphics in "artingame\popups\playerbars.fsh" and
// its texts in the game font.
//
//     PlayerBarManager m;
//     PBAR_init(&m);
//     PBAR_create(&m, font);      // false: no bars this match
//     PBAR_draw(&m);              // every frame while no menu page is open
//     PBAR_rebuild(&m, font);     // the number of human players changed
//     PBAR_free(&m, true);
//
// Game thread only.
#pragma once
#include <cstdint>

#include "7limra/glimradrv.h"   // R3DVertex

struct GameFont;
struct TextureBank;

constexpr char PBAR_FILE[] = "artingame\\popups\\playerbars.fsh";
constexpr int32_t PBAR_SUBS = 4;
constexpr int32_t PBAR_KINDS = 9;
constexpr int32_t PBAR_TEXTLEN = 8;     // a tactic text: 7 characters and the end

// A four-character id with its first letter in the highest byte.
constexpr uint32_t PBAR_id(const char (&s)[5])
{
    return (uint32_t)(uint8_t)s[0] << 24 | (uint32_t)(uint8_t)s[1] << 16 | (uint32_t)(uint8_t)s[2] << 8 |
           (uint32_t)(uint8_t)s[3];
}

struct PlayerBar {
    uint32_t id;
    int32_t x, y, width, height;
    TextureBank* bank;
    R3DVertex* quad;          // four screen vertices; only with a shape
};

struct BarShapeDesc {
    uint32_t id;              // PBAR_id("0000") ends the sub-bars
    int32_t x, y, width, height;
    const char* shape;        // null: no picture
};

struct BarDescriptor {
    int32_t kind;
    BarShapeDesc own;
    BarShapeDesc subs[PBAR_SUBS];
};

// The descriptor of a kind 0..8.
const BarDescriptor& PBAR_descriptor(int32_t kind);

class PlayerBarElement {
public:
    int32_t kind = 0;
    int32_t controller = -1;
    int32_t subCount = 0;
    PlayerBar own{};
    PlayerBar* subs = nullptr;
    TextureBank* bank = nullptr;

    PlayerBarElement() = default;
    PlayerBarElement(const PlayerBarElement&) = delete;
    PlayerBarElement& operator=(const PlayerBarElement&) = delete;
    virtual ~PlayerBarElement();
    virtual bool init(const BarDescriptor& d, TextureBank* bank, GameFont* font);
    virtual bool update();

protected:
    PlayerBar* sub(uint32_t id);
    void drawBar(const PlayerBar& b) const;
    void freeBars();
};

// The element of a kind (0..3, 5..8), from the game arena; null otherwise.
PlayerBarElement* PBAR_makeElement(int32_t kind);

struct PlayerBarManager {
    uint32_t homeHumans, awayHumans;
    int32_t controllers[4];
    PlayerBarElement** elements;
    int32_t elementCount;
    TextureBank* bank;
};

// The session's form.
struct PlayerBars : PlayerBarManager {};

void PBAR_init(PlayerBarManager* m);
bool PBAR_create(PlayerBarManager* m, GameFont* font, const char* path = PBAR_FILE);
bool PBAR_rebuild(PlayerBarManager* m, GameFont* font);
void PBAR_free(PlayerBarManager* m, bool freeBank);
bool PBAR_draw(PlayerBarManager* m);

// The bar's quad from (x, y) across width x percent / 100.
void setBarFill(PlayerBar* bar, float percent);
// The bar's texture corners from its bank's shape; false when the bank
// has no such shape.
bool setBarShape(PlayerBar* bar, const char* name);

// What the bars read of the match engine, filled where the engine is bound
// (SETUP_bindservices; null: the element shows nothing): the ball owner's
// stamina and kick power, a controller's sprint energy; the power limit of an attribute 0..15 (above 15 as 15) from
// the engine's table, null while it has none (the power bar is then drawn
// plain); the match's energy switch (null: on, sprint energy is used up).
struct PlayerRecord;
struct PbarQueries {
    PlayerRecord* (*ownerStamina)(int32_t* percent);
    PlayerRecord* (*ownerPower)(int32_t* power);
    PlayerRecord* (*sprintPercent)(int controller, int32_t* percent);
    int32_t (*powerLimit)(int32_t attribute);
    int32_t (*energyOn)();
};
extern PbarQueries pbarqueries;

// The session's forms: an arena block made and created (null when the
// arena is full); freed with its bank and given back; drawn; rebuilt.
PlayerBars* PBAR_new(GameFont* font);
void PBAR_delete(PlayerBars* p);
void PBAR_drawBars(PlayerBars* p);
void PBAR_rebuildBars(PlayerBars* p, GameFont* font);
