// The parts a popup's picture is composed of: icons from the popup's shape
// bank scaled into their rectangles, and single lines of text in the popup
// font centred in theirs.  Element kinds 0..7 are icons, 8..27 fixed
// captions from the language strings, 29..45 texts made from the message
// being shown (names, scores, statistics, minutes).
#pragma once
#include <cstdint>

struct FONTOBJ;
struct IgPopupMessage;
struct SHAPEHDR;
struct TextureBank;
struct WIND;

constexpr int POPELEM_KINDS = 46;
constexpr int POPELEM_TEXTLEN = 64;        // a text element's buffer, NUL included
constexpr int32_t POPELEM_FIRSTCAPTION = 8;
constexpr int32_t POPELEM_NONE = 28;       // makes no element
constexpr int32_t POPELEM_FIRSTMESSAGE = 29;

// What an element is made with.
struct PopupContext {
    FONTOBJ* font;
    TextureBank* bank;
};

class PopupElement {
public:
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t elementKind = -1;

    virtual ~PopupElement() = default;
    // Keeps the rectangle and kind and prepares the content; false when
    // something it needs is missing.
    virtual bool init(int32_t x, int32_t y, int32_t width, int32_t height, int32_t kind, const PopupContext& c) = 0;
    // Into the current 2D window, which is the popup's.
    virtual bool draw(WIND* window) = 0;
    virtual bool isShape() const = 0;
    virtual void setText(const char* text) = 0;

protected:
    void place(int32_t x, int32_t y, int32_t width, int32_t height, int32_t kind);
};

class ShapeElement : public PopupElement {
public:
    SHAPEHDR* shape = nullptr;

    bool init(int32_t x, int32_t y, int32_t width, int32_t height, int32_t kind, const PopupContext& c) override;
    bool draw(WIND* window) override;
    bool isShape() const override { return true; }
    void setText(const char*) override {}
};

class TextElement : public PopupElement {
public:
    FONTOBJ* font = nullptr;
    char text[POPELEM_TEXTLEN] = {};

    bool init(int32_t x, int32_t y, int32_t width, int32_t height, int32_t kind, const PopupContext& c) override;
    bool draw(WIND* window) override;
    bool isShape() const override { return false; }
    // Copies at most 63 characters, upper-cased.
    void setText(const char* text) override;
};

// A new element of the kind (game arena); null for kind 28, a kind out of
// range or a full arena.
PopupElement* POPELEM_create(int32_t kind);
void POPELEM_free(PopupElement* element);

// Upper-cases a's to z's and the accented letters of the Latin-1 page.
void POPELEM_upper(char* text);
// The fixed caption of kinds 8..27 ("Invalid Text Id" when the language
// file has none).
const char* POPELEM_caption(int32_t kind);
// The text of kinds 29..45 for a message, at most 63 characters and a NUL.
void POPELEM_messageText(int32_t kind, const IgPopupMessage& m, char out[POPELEM_TEXTLEN]);
// A language string holding "%s" with the first "%s" replaced by 'value';
// everything else, '%' included, copied as it stands.
void POPELEM_substitute(const char* pattern, const char* value, char out[POPELEM_TEXTLEN]);
