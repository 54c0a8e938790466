// The 20 popup kinds: which message type each shows, its style (the layout
// of its rows) and its elements, and how a message's picture is composed
// into the popup window: the style's background from the popup's bank,
// then every element in order.  The shoot-out popup adds a column of kick
// marks and the forfeit popup a second panel beside the first.
#pragma once
#include <cstdint>

#include "7limra/glimradrv.h"

class PopupElement;
struct FONTOBJ;
struct IgPopupMessage;
struct SHAPEHDR;
struct TextureBank;
struct WIND;

constexpr int POPUP_KINDS = 20;
constexpr int POPUP_STYLES = 4;
constexpr int POPUP_MAXELEMENTS = 5;
constexpr int32_t POPUP_SHOOTOUT = 11;
constexpr int32_t POPUP_FORFEIT = 19;

struct PopupRect {
    int32_t x, y, width, height;
};
struct PopupStyle {
    int32_t count;                          // elements a popup of the style has
    PopupRect rects[POPUP_MAXELEMENTS];
};
extern const PopupStyle popupstyles[POPUP_STYLES];

class Popup {
public:
    int32_t style;
    SHAPEHDR* background = nullptr;         // "pbgd" of the popup's bank
    const int32_t* elementKinds;            // ended by -1
    int32_t elementCount = 0;
    PopupElement** elements = nullptr;

    explicit Popup(int32_t kind);
    virtual ~Popup();
    Popup(const Popup&) = delete;
    Popup& operator=(const Popup&) = delete;

    // Builds the background and the elements; false (keeping none) when a
    // picture is missing or the element list does not fit the style.
    virtual bool init(FONTOBJ* font, TextureBank* bank);
    // Draws the popup for a message into the window, which becomes the
    // current 2D window; false when an element could not be drawn.
    virtual bool compose(WIND* window, const IgPopupMessage& m);
    // The second panel's strip (four corners), or null.
    virtual const R3DVertex* extraStrip() const { return nullptr; }
    int32_t kind() const { return kind_; }
    int32_t type() const;

protected:
    void freeElements();

private:
    int32_t kind_;
};

class ShootoutPopup : public Popup {
public:
    SHAPEHDR* column = nullptr;             // "bgd2"
    SHAPEHDR* scored = nullptr;             // "phit"
    SHAPEHDR* missed = nullptr;             // "pmis"

    ShootoutPopup() : Popup(POPUP_SHOOTOUT) {}
    bool init(FONTOBJ* font, TextureBank* bank) override;
    bool compose(WIND* window, const IgPopupMessage& m) override;
};

class ForfeitPopup : public Popup {
public:
    static constexpr int EXTRAS = 3;
    SHAPEHDR* panel = nullptr;              // "forf"
    R3DVertex strip[4] = {};
    PopupElement* extras[EXTRAS] = {};

    ForfeitPopup() : Popup(POPUP_FORFEIT) {}
    ~ForfeitPopup() override;
    bool init(FONTOBJ* font, TextureBank* bank) override;
    bool compose(WIND* window, const IgPopupMessage& m) override;
    const R3DVertex* extraStrip() const override { return panel ? strip : nullptr; }

private:
    void freeExtras();
};

// A new popup of the kind (game arena); null for a kind out of range or a
// full arena.
Popup* POPKIND_create(int32_t kind);
void POPKIND_free(Popup* popup);
// The style of a kind (-1 out of range) and the message type it shows.
int32_t POPKIND_style(int32_t kind);
int32_t POPKIND_type(int32_t kind);
// The kind that shows a message type, -1 when none does.
int32_t POPKIND_ofType(int32_t type);
