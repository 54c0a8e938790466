// What a person sees of a screen, read from the object pool after a frame:
// every text shown is a real text of the game in glyphs the font has, a
// badge backdrop lies under what it overlaps, no text lies over another,
// and no text spills out of its box into another object.  Each check gives one line a fault.
#pragma once
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Frontend/fefont.h"
#include "Frontend/fegfx.h"
#include "Frontend/fekinds.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/fescreen.h"
#include "charset.h"

namespace screenlook {

struct Box {
    int left, top, right, bottom;
    bool empty() const { return right <= left || bottom <= top; }
    bool meets(const Box& o) const
    {
        return std::max(left, o.left) < std::min(right, o.right) && std::max(top, o.top) < std::min(bottom, o.bottom);
    }
    bool holds(const Box& o) const
    {
        return left <= o.left && top <= o.top && right >= o.right && bottom >= o.bottom;
    }
};

inline std::string idOf(const FeObject& o)
{
    return std::string(FE_idToName(o.f.id), 4);
}

inline bool hasLiteral(const FeObject& o)
{
    return o.literalText && o.literalText != (const char*)-1;
}

inline bool hasPicture(const FeObject& o)
{
    return !FEOBJ_noPicture(&o);
}

// The object's own box on the screen, moved with its controller slot.
inline Box boxOf(const FeObject& o)
{
    int32_t dx = 0, dy = 0;
    if (o.f.controllerSlot >= 1 && o.f.controllerSlot <= 16)
        FE_getControllerOffset(o.f.controllerSlot, &dx, &dy);
    const int x = (int16_t)o.f.x + dx, y = (int16_t)o.f.y + dy;
    return Box{x, y, x + o.f.width, y + o.f.height};
}

// Drawn this frame, somewhere on the screen.
inline bool shown(const FeObject& o)
{
    if ((o.flags & FEOBJ_HIDDEN) || !FE_isControllerEnabled(o.f.controllerSlot) || o.f.alpha == 0)
        return false;
    const std::string id = idOf(o);
    if (id.starts_with("CE") || id.starts_with("ME"))
        return false;
    return Box{0, 0, FE_WIDTH, FE_HEIGHT}.meets(boxOf(o)) || o.f.drawKind == 5 || o.f.drawKind == 10;
}

// The text the object draws; false when it draws none.
inline bool textOf(const FeObject& o, std::string* text)
{
    if (hasLiteral(o))
        *text = o.literalText;
    else if (o.f.textId == FEOBJ_NOTEXT)
        return false;
    else if (o.flags & FEOBJ_NUMBER)
        *text = std::to_string((int)o.f.textId);
    else
        *text = FE_languageString(o.f.textId);
    return true;
}

// Whether the character after a '%' makes a format code (the font draws
// the '%' itself before anything else, its own keyboard's delete key).
inline bool isCode(char c)
{
    return c && std::string("dts@cPpbg").find(c) != std::string::npos;
}

// Whether the text is a language file's stand-in: a line of its own
// "String N" or "Text N", or one of the rules' placeholder names.
inline bool isStandin(const std::string& text)
{
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        for (const char* word : {"String ", "Text "})
            if (line.starts_with(word) && charset::allof(std::string_view(line).substr(strlen(word)), "0123456789"))
                return true;
    for (const char* name : {"Rule one", "Rule two", "Rule three", "Rule four", "Regel eins", "Regel zwei",
                             "Regel drei", "Regel vier"})
        if (text.find(name) != std::string::npos)
            return true;
    return false;
}

// Faults of one shown text: a stand-in for a missing text, a '%' the font
// draws as its delete key, a character the font has no glyph for; an id
// the language file leaves empty.
inline std::vector<std::string> textFaults(const std::string& where, const std::string& text, bool emptyId = false)
{
    std::vector<std::string> faults;
    auto fault = [&](const std::string& what) { faults.push_back(where + ": " + what + " in \"" + text + "\""); };
    if (isStandin(text))
        fault("a stand-in text");
    if (emptyId)
        fault("a text id without a text");
    // A lone "%" is a key of the on-screen keyboard: its delete key.
    for (size_t i = 0; text != "%" && i < text.size(); ++i) {
        const uint8_t c = (uint8_t)text[i];
        if (c == '%') {
            if (isCode(i + 1 < text.size() ? text[i + 1] : 0))
                ++i;
            else
                fault("a '%' (the font's delete key)");
        } else if (c >= 32 && FE_charWidth(c, 0) == 0) {
            char code[32];
            snprintf(code, sizeof code, "character %d without a glyph", c);
            fault(code);
        }
    }
    return faults;
}

// Where the object's text lies: its line's extent across, the glyphs'
// rows down (one line; lines are 32 apart).
inline Box textBox(const FeObject& o)
{
    int32_t lines = 1;
    const int32_t width = FE_objectTextWidth(&o, &lines);
    const Box own = boxOf(o);
    const int x = own.left + (int16_t)o.f.textX, y = own.top + (int16_t)o.f.textY;
    const int left = o.f.textAlign == 2 ? x + o.f.width / 2 - width / 2 + 1 : x;
    return Box{left, y + 4, left + width, y + 14 + 32 * (lines - 1)};
}

// A backdrop-like object: the screen's backdrop, a match picture, a badge
// backdrop or a full-screen overlay with no picture of its own.
inline bool underlay(const FeObject& o)
{
    return o.f.drawKind == 8 || o.f.drawKind == 9 || idOf(o) == "BAK1" || boxOf(o).holds(Box{0, 0, FE_WIDTH, FE_HEIGHT});
}

// Whether a picture drawn after objects[k] and before objects[i] covers
// objects[k]'s text: the later text lies on that picture, not on it.
inline bool covered(const std::vector<const FeObject*>& objects, size_t k, size_t i)
{
    for (size_t m = k + 1; m < i; ++m)
        if (hasPicture(*objects[m]) && !underlay(*objects[m]) && boxOf(*objects[m]).holds(textBox(*objects[k])))
            return true;
    return false;
}

// Faults of the screen's geometry: a badge backdrop drawn after (over) an
// object it overlaps; two texts drawn over each other; a text that spills
// out of its own box into another object it does not lie on.
inline std::vector<std::string> geometryFaults(const std::string& screen)
{
    std::vector<const FeObject*> objects;
    for (FeObject* o = FEOBJ_first(); o; o = FEOBJ_next(o))
        if (shown(*o))
            objects.push_back(o);
    std::vector<std::string> faults;
    for (size_t i = 0; i < objects.size(); ++i) {
        const FeObject& o = *objects[i];
        if (o.f.drawKind == 9) {
            int32_t w = o.f.width, h = o.f.height;
            FE_filteredShapeSize(&o, &w, &h);
            const Box at = boxOf(o), area{at.left, at.top, at.left + w, at.top + h};
            for (size_t k = 0; k < i; ++k)
                if (!underlay(*objects[k]) && area.meets(boxOf(*objects[k])))
                    faults.push_back(screen + ": badge " + idOf(o) + " over " + idOf(*objects[k]));
        }
        std::string text;
        if (!textOf(o, &text) || text.empty())
            continue;
        const Box own = boxOf(o), t = textBox(o);
        for (size_t k = 0; k < i; ++k) {
            std::string theirs;
            if (textOf(*objects[k], &theirs) && !theirs.empty() && theirs != text && textBox(*objects[k]).meets(t) &&
                !covered(objects, k, i))
                faults.push_back(screen + ": the texts of " + idOf(*objects[k]) + " \"" + theirs + "\" and " + idOf(o) +
                                 " \"" + text + "\" lie over each other");
        }
        if (t.left >= own.left - 2 && t.right <= own.right + 2)
            continue;
        for (const FeObject* other : objects) {
            if (other == &o || underlay(*other))
                continue;
            std::string theirs;
            const bool drawsSomething = hasPicture(*other) || (textOf(*other, &theirs) && !theirs.empty());
            const Box b = boxOf(*other);
            if (drawsSomething && b.meets(t) && !b.holds(t) && !b.holds(own))
                faults.push_back(screen + ": the text of " + idOf(o) + " \"" + text + "\" spills into " +
                                 idOf(*other));
        }
    }
    return faults;
}

// Faults of every shown object's text.
inline std::vector<std::string> screenTextFaults(const std::string& screen)
{
    std::vector<std::string> faults;
    for (FeObject* o = FEOBJ_first(); o; o = FEOBJ_next(o)) {
        std::string text;
        if (!shown(*o) || !textOf(*o, &text))
            continue;
        // Id 0 is the screen's own text that it has not set.
        const bool named = !hasLiteral(*o) && !(o->flags & FEOBJ_NUMBER) && o->f.textId != 0;
        for (const std::string& f : textFaults(screen + " " + idOf(*o), text, named && text.empty()))
            faults.push_back(f);
    }
    return faults;
}

} // namespace screenlook
