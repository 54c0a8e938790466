// The records behind script objects.  Compiled code reads and writes the
// script-visible variables directly: variable n (byte offset 4n in the
// 32-bit layout) is word n of the record, so every visible field is one
// ScriptWord, in order, and the launcher's own fields follow them.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "launcher/vm.h"
#include "launcher/vocab.h"

namespace plat {
struct Event;
}

// A palette colour (red, green, blue, flags), as a bitmap's colour table
// is turned round for display.
struct PaletteEntry {
    std::uint8_t red, green, blue, flags;
};

struct ArtworkPalette {
    int count = 0;
    PaletteEntry entries[256] = {};
};

// One loaded bitmap: the whole file, the info header and the pixel bits
// inside it, and a palette for bitmaps of up to 8 bits per pixel.
struct ArtworkImage {
    const std::uint8_t* info = nullptr;   // inside `data`; none when not loaded
    const std::uint8_t* bits = nullptr;   // inside `data`
    std::vector<std::uint8_t> data;
    ArtworkPalette* palette = nullptr;
    int shared_palette = 0;               // the palette is another image's: not freed with this one
};

struct ButtonObject;
struct TextObject;

struct DialogObject {
    ScriptWord timeout;    // 30
    ScriptWord layout;     // 3 (RIGHT)
    ScriptWord backdrop;   // text
    ScriptWord logo;       // text
    ScriptWord caption;    // text
    ScriptWord startup;    // script
    ScriptWord shutdown;   // script
    ScriptWord expired;    // script
    ScriptWord result;     // set by display; 0 before the first
    ScriptWord titlebar;   // 0
    ArtworkImage logo_image;
    ArtworkImage backdrop_image;
    ButtonObject* first_button = nullptr;
    TextObject* first_text = nullptr;
    int next_id = 300;     // buttons and texts share it
    int shown = 0;
    void* window = nullptr;   // the dialog window while shown (the dialog module's own)
};

struct ButtonObject {
    ButtonObject* next;    // the next button of its dialog
    ScriptWord art;        // text
    ScriptWord action;     // script
    ScriptWord visible;    // 1
    ScriptWord x, y;       // 0, 0
    ScriptWord border;     // 1
    ScriptWord cursor;     // 0
    ScriptWord id;
    ArtworkImage image;
    void* loaded_cursor = nullptr;
    DialogObject* owner = nullptr;   // the dialog it was added to (added once only)
};

struct TextObject {
    TextObject* next;      // the next text of its dialog
    ScriptWord text;       // text
    ScriptWord transparent;
    ScriptWord unused_script;   // a script variable nothing uses
    ScriptWord visible;    // 1
    ScriptWord x, y;       // 0, 0
    ScriptWord w, h;       // 100, 100
    ScriptWord justify;    // 1
    ScriptWord color;
    ScriptWord delta_size;
    ScriptWord point_size;
    ScriptWord use_tip;
    ScriptWord id;
    void* control = nullptr;   // the label while its dialog is shown
    void* font = nullptr;
    void* tooltip = nullptr;
    DialogObject* owner = nullptr;
};

constexpr int MEDIA_LIST_SLOTS = 16;

struct MoviePlayerObject {
    ScriptWord names[MEDIA_LIST_SLOTS];   // texts
    ScriptWord name_count;
    ScriptWord next_index;
    ScriptWord fullscreen;   // 1
    ScriptWord width, height, doubled, looped;
    ScriptWord caption;      // text
};

struct SlideshowObject {
    ScriptWord names[MEDIA_LIST_SLOTS];   // texts
    ScriptWord name_count;
    ScriptWord fullscreen;   // 1
    ScriptWord doubled, looped;
    ScriptWord caption;      // text
    ScriptWord delay;        // 10
};

struct NumberObject {
    ScriptWord value;
};

// `value` may point at a literal, at another object's text or at `buffer`.
struct StringObject {
    ScriptWord value;
    char* buffer = nullptr;
    std::size_t capacity = 0;
};

struct ScriptObject {
    ScriptWord value;                       // script
    const ScriptProgram* owned = nullptr;   // never set
};

struct RegistryObject {
    std::string* key = nullptr;   // the open key's full path
};

struct FileObject {
    std::FILE* stream = nullptr;
};

// The window object's own thread touches these too, hence the atomics.
struct WindowObject {
    ScriptWord x, y;         // -1, -1: centred
    ScriptWord w, h;         // 320, 240
    ScriptWord fgcolor;      // window text colour
    ScriptWord bgcolor;      // 3D face colour
    ScriptWord caption;      // text
    ScriptWord text;         // text
    ScriptWord anim;         // 0
    std::atomic<void*> window{nullptr};
    std::atomic<void*> text_control{nullptr};
    std::atomic<void*> anim_control{nullptr};
    std::atomic<plat::Event*> stop_event{nullptr};
    std::atomic<plat::Event*> done_event{nullptr};
    std::atomic<std::uintptr_t> thread{0};
};

// The colours a window object starts with.
constexpr std::int32_t WINDOW_TEXT_COLOUR = 0x000000;
constexpr std::int32_t WINDOW_FACE_COLOUR = 0xC0C0C0;

// The variables sit where the compiled code looks for them.
#define KESTO_WORD_AT(type, field, word) \
    static_assert(offsetof(type, field) == (word) * sizeof(ScriptWord), #type "." #field)
KESTO_WORD_AT(DialogObject, titlebar, 9);
KESTO_WORD_AT(ButtonObject, art, 1);
KESTO_WORD_AT(ButtonObject, id, 8);
KESTO_WORD_AT(TextObject, text, 1);
KESTO_WORD_AT(TextObject, visible, 4);
KESTO_WORD_AT(TextObject, id, 14);
KESTO_WORD_AT(MoviePlayerObject, fullscreen, 18);
KESTO_WORD_AT(MoviePlayerObject, caption, 23);
KESTO_WORD_AT(SlideshowObject, fullscreen, 17);
KESTO_WORD_AT(SlideshowObject, delay, 21);
KESTO_WORD_AT(WindowObject, anim, 8);
#undef KESTO_WORD_AT

// A record of the type with its defaults (type codes 101 to 111), kept
// until objects_free_all; 0 for any other code.
ScriptWord create_object_record(int type_code);
// The type code of a record made here, or 0.
int object_type(ScriptWord object);
// Frees every record and string buffer (tests; the launcher keeps them).
void objects_free_all();

// Records by address (no check: the compiler passes the right type).
template <class T>
T* object_as(ScriptWord w)
{
    return reinterpret_cast<T*>(w);
}

// Makes create_object build these records and binds the methods of this
// module: string, script, file, registry, system, text and the lists.
// Call before register_vocabulary.
void bind_object_natives();

// Gives `s` the text as its own buffer and value.  An old buffer is kept
// (never freed while the launcher runs), since other objects and stack
// words may still point at it.
void string_set(StringObject* s, const char* text, std::size_t length);
// Makes the buffer at least `size` bytes for a method that writes in
// place; a smaller buffer is replaced (and kept) and the value points at
// the new one.  Returns the buffer.
char* string_reserve(StringObject* s, std::size_t size);

// A shown label follows set_text through this hook (the dialog module's).
using TextControlUpdate = void (*)(TextObject* text);
void set_text_control_update(TextControlUpdate fn);
