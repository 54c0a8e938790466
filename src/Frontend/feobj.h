// Front-end objects: everything a screen shows (a picture, a text, a
// button, a badge, a player picture, a polygon, a movie, a backdrop),
// found by its four-character id in one pool in drawing order.
//
//     FEOBJ_createPool(FEOBJ_POOLSIZE);        // each front-end open
//     FEOBJ_clearPool();                       // each screen entry, then the
//     FEOBJ_createFromLayout(record) ...       // layout's records in order
//     FeObject* o = FEOBJ_findObject(FEOBJ_id("BT01"));
#pragma once
#include <cstdint>

// Four characters as the id word, first letter in the lowest byte:
// "TE07" is FEOBJ_id("TE07").
constexpr uint32_t FEOBJ_id(const char (&s)[5])
{
    return (uint32_t)(uint8_t)s[0] | (uint32_t)(uint8_t)s[1] << 8 | (uint32_t)(uint8_t)s[2] << 16 |
           (uint32_t)(uint8_t)s[3] << 24;
}

// The leading block a layout record and the object made from it share,
// in the layout's order (the object copies it whole).
struct FeLayoutFields {
    uint8_t type;               // 0 plain, 1 on request, 2 disabled, 3 container, 4 selectable
    uint8_t textAlign;          // third value of textxy
    uint16_t alpha;             // 255 opaque; below, drawn translucent
    uint8_t flip;               // 0 none, 2 horizontal, 4 vertical, 6 both
    uint8_t textStyle;          // second value of print (font style)
    uint8_t printValue3;        // third value of print (default 255)
    uint8_t spare;              // default 255
    uint32_t glowColour;        // id of the glow colour (default "wite")
    uint16_t glowValue;
    uint32_t gotoId;            // screen to change to on release
    uint16_t height;
    uint32_t id;                // the object's four-character id
    uint32_t shape;             // shape code in the shape file; "NULL": no picture
    uint32_t shapeFile;         // shape bank code
    uint16_t textId;            // language string; 65535 none
    uint32_t textColour;        // colour name id (default "wite")
    uint16_t word1;
    uint16_t textX, textY;      // offset of the text box
    uint32_t up, down, left, right;     // neighbour ids; 0 none; negative: direction memory
    uint16_t width;
    uint16_t x, y;              // position on the 640 x 480 image
    uint32_t textCase;          // bit 0 upper case, bit 4 lower case
    uint8_t subtype;            // button kind 0..9 (255: never highlighted at entry)
    uint8_t subtype2;           // bit 7 set when given
    uint8_t controllerSlot;     // 0 none; 1..16 the controller slot it belongs to
    uint32_t word2;
    uint16_t textOptions;       // bit 13 lower case, bit 14 upper case (set by screens)
    uint16_t drawCount;         // a picture is drawn this number plus one times
    uint8_t drawKind;           // index into the draw-kind tables
    // Field by field: the block has padding between its fields.
    bool operator==(const FeLayoutFields&) const = default;
};

// Object types.
enum : uint8_t { FEOBJ_PLAIN = 0, FEOBJ_ONREQUEST = 1, FEOBJ_DISABLED = 2, FEOBJ_CONTAINER = 3, FEOBJ_SELECTABLE = 4 };
// No language string.
constexpr uint16_t FEOBJ_NOTEXT = 65535;
// textCase bits and textOptions bits.
enum : uint32_t { FEOBJ_CASEUPPER = 1u << 0, FEOBJ_CASELOWER = 1u << 4 };
enum : uint16_t { FEOBJ_OPTLOWER = 1u << 13, FEOBJ_OPTUPPER = 1u << 14 };

// The polygon fields of an object: kinds 5 (flat-coloured triangle with an
// optional outline) and 10 (textured quadrilateral).
struct FeVertex {
    float x, y, z, u, v;
};
struct FePolygon {
    FeVertex corner[4];         // in the order the rasteriser expects
    uint8_t fill[4];            // r, g, b, a fourth byte kept, not used by the fill
    uint32_t flags;             // bit 0 draw the outline
    uint8_t outline[4];         // r, g, b, alpha
    const uint32_t* texture;    // 32-bit texels, kind 10
    uint32_t texWidth, texHeight;
};
constexpr uint32_t FEPOLY_OUTLINE = 1u << 0;

// Object flags.
enum : uint32_t {
    FEOBJ_HIDDEN = 1u << 0,
    FEOBJ_SELECTED = 1u << 1,
    FEOBJ_NUMBER = 1u << 5,     // the text id is a number to print
    FEOBJ_PRESSED = 1u << 7,
    FEOBJ_MUTE = 1u << 8,       // no object sounds
};

struct FeSnapshot;

// The per-screen data at the end of every object: room a screen handler
// keeps its own words in (the record is some 1.5 KB, as screens expect).
constexpr int FEOBJ_SCREENDATA = 1200;

struct FeObject {
    FeLayoutFields f;           // copied from the layout record
    uint32_t flags;             // FEOBJ_*
    FeObject* next;             // next in pool order (null after the last)
    const char* literalText;    // drawn instead of the text id (null or (char*)-1: none)
    uint16_t layoutWidth, layoutHeight;
    FeObject* parent;           // the enclosing container's or menu's object
    FeSnapshot* snapshot;       // the renderer's snapshot of this object
    uint32_t savedLinks[4];     // neighbour links saved by FEOBJ_disable
    uint32_t savedType;         // type saved by the disabling operations
    uint32_t rendererWords[2];  // cleared each frame; pool index
    uint32_t changed;           // 1 whenever the object's look changes
    FePolygon poly;
    uint32_t prevFlags;         // the state at the last frame (change detection)
    uint8_t prevSlotState;
    uint16_t prevAlpha;
    uint32_t snapshotKind;      // 1 draw, 2 erase, 0 none
    uint32_t radioBase;         // first object of the radio group
    uint8_t screenData[FEOBJ_SCREENDATA];   // owned by the screens
};

// The pool "FEOBJ": one arena block of 'capacity' objects, appended in
// layout order and never removed one by one; pool order is drawing order.
constexpr int FEOBJ_POOLSIZE = 610;
struct FeObjectPool {
    FeObject* objects;
    int32_t count;
    int32_t capacity;
    uint32_t movieWords[2];     // the movie draw kind's target
};

// ---- The pool ----

// Reserves the pool (freeing one left from before); null when the arena is
// full.
FeObjectPool* FEOBJ_createPool(int capacity);
void FEOBJ_freePool();
// Clears every object in use; the pool is empty.
void FEOBJ_clearPool();
// The pool, null while none exists.
FeObjectPool* FEOBJ_pool();

struct LayoutObject;
// Appends the object of a layout record (and remembers it in the record);
// null when the pool is full or missing.
FeObject* FEOBJ_createFromLayout(LayoutObject* record);

// The first object with the id in pool order; null for id 0, an empty
// pool, or no such object.  FEOBJ_find is the same.
FeObject* FEOBJ_findObject(uint32_t id);
FeObject* FEOBJ_find(uint32_t id);
// The same for an object a screen cannot do without: a miss is written to
// the trace ("fe missing object ...").
FeObject* FEOBJ_findRequired(uint32_t id);

FeObject* FEOBJ_first();
FeObject* FEOBJ_next(FeObject* object);
// Chains every object to the next in pool order.
void FEOBJ_linkPool();
// Index of the object in the pool, -1 for none.
int FEOBJ_index(const FeObject* object);

// ---- Operations ----

// Marks selected ("GO00" never is) / clears selected and pressed; both
// mark the object changed.  The object, or null.
FeObject* FEOBJ_select(uint32_t id);
FeObject* FEOBJ_unselect(uint32_t id);
// Takes the object out of navigation: every link naming it is saved and
// cleared; its type is saved and becomes 2.
void FEOBJ_disable(uint32_t id);
// Routes navigation around it: every link naming it takes the object's own
// link in that direction; its type becomes 2.
void FEOBJ_bypass(uint32_t id);
// Puts every saved link and type back.
void FEOBJ_enableAll();
// Sets the text id when newId is not 0; the object's text id (65535 for
// no object).
uint16_t FEOBJ_textId(uint32_t id, uint16_t newId);
// Sets the literal text when text is not null; the object's literal text.
const char* FEOBJ_textPointer(uint32_t id, const char* text);
// The renderer's redraw mark (changed := 1).
void FEOBJ_setRedraw(FeObject* object);
// The object's hidden flag set / cleared, marked changed.
void FEOBJ_show(FeObject* object, int shown);

// ---- Drawing ----

// The text colours (red, green, blue; 128 is full).  1 when the name
// (compared without regard to case) is in the table.
int FEOBJ_textColour(uint32_t name, int* red, int* green, int* blue);

// What an object's text is drawn with: the box, the case mapping and the
// colour; the font engine places and draws it.
struct FeTextSetup {
    int32_t x, y, width, height;
    uint32_t alignment;         // 2 centred
    int32_t offsetX, offsetY;   // the text box's offset
    uint32_t style;             // spacing style
    int upper, lower;           // case mapping
    int keepColour;             // 1: the colour of the text drawn before
    int red, green, blue;       // 128 full
    int args;                   // 0: the format is a literal text; 1: one "%d" or "%s" argument follows
};
// The font engine's drawing call for object texts: the format is the
// literal text as it is, "%d" with the number, or "%s" with the language
// string.  Null until the font engine is there: object texts draw nothing.
extern void (*FEOBJ_drawText)(const FeTextSetup* setup, const char* format, ...);

// Draw kinds: the opaque table (alpha 255 and up) and the translucent
// table, filled by the modules that draw each kind; an empty entry draws
// nothing.
constexpr int FEOBJ_DRAWKINDS = 11;
using FeDrawFn = void (*)(FeObject* object);
extern FeDrawFn FEOBJ_opaqueKinds[FEOBJ_DRAWKINDS];
extern FeDrawFn FEOBJ_translucentKinds[FEOBJ_DRAWKINDS];

// Draws the object: its picture by its draw kind, then its text.  Nothing
// for a container ("CE..."), a hidden object or one of a disabled
// controller slot; a slot's offset moves it while it draws.
void FEOBJ_draw(FeObject* object);
// 1 when the object's shape is "NULL" (any case): no picture.
int FEOBJ_noPicture(const FeObject* object);
