// Front-end objects: everything a screen shows (a picture, a text, a
// button, a badge, a player picture, a polygon, a movie, a backdrop),
// found by its four-character id in one pool in drawing order.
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
};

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
    uint8_t screenData[1024];   // the rest, owned by the screens (sized with the pool)
};

// The object with that id in pool order; null for id 0, an empty pool, or
// no such object.
FeObject* FEOBJ_findObject(uint32_t id);
