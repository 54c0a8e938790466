// Script object records: the factory, their defaults and the string buffers.
#include "launcher/object.h"

#include "launcher/objnative.h"

#include <cstring>
#include <deque>
#include <memory>
#include <unordered_map>

namespace {

// Makes the records behind script objects and owns them together with their string buffers.
// create_object_record builds a record with its defaults; keep puts it in the list for its type
// and notes the type code by address, which object_type looks up. The script's word for an object
// is the record's address, so the lists hold unique_ptr and can grow without moving a record.
// Replaced string buffers stay in the store as well. objects_free_all empties it, and words that
// pointed into it are dead afterwards.
struct ObjectStore {
    // Every record made here, with its type; records are never freed while
    // the launcher runs (compiled code holds their addresses).
    std::unordered_map<ScriptWord, int> types;
    std::deque<std::unique_ptr<DialogObject>> dialogs;
    std::deque<std::unique_ptr<ButtonObject>> buttons;
    std::deque<std::unique_ptr<TextObject>> texts;
    std::deque<std::unique_ptr<MoviePlayerObject>> movies;
    std::deque<std::unique_ptr<SlideshowObject>> slideshows;
    std::deque<std::unique_ptr<NumberObject>> numbers;
    std::deque<std::unique_ptr<StringObject>> strings;
    std::deque<std::unique_ptr<ScriptObject>> scripts;
    std::deque<std::unique_ptr<RegistryObject>> registries;
    std::deque<std::unique_ptr<FileObject>> files;
    std::deque<std::unique_ptr<WindowObject>> windows;
    // Every string buffer ever made, current or replaced.
    std::deque<std::unique_ptr<char[]>> buffers;
};

ObjectStore& store()
{
    static ObjectStore s;
    return s;
}

ScriptWord empty() { return text_word(script_empty_text()); }
ScriptWord null_script() { return program_word(script_null_program()); }

template <class T>
ScriptWord keep(std::deque<std::unique_ptr<T>>& list, std::unique_ptr<T> rec, int type_code)
{
    // The address is taken before the move, which leaves rec null; the record itself stays where
    // it is.
    ScriptWord w = reinterpret_cast<ScriptWord>(rec.get());
    list.push_back(std::move(rec));
    store().types[w] = type_code;
    return w;
}

// Sets the ten words a script can see; the launcher's own fields, such as next_id at 300, keep the
// values from their declarations.
ScriptWord make_dialog()
{
    auto d = std::make_unique<DialogObject>();
    d->timeout = 30;
    d->layout = 3;
    d->backdrop = d->logo = d->caption = empty();
    d->startup = d->shutdown = d->expired = null_script();
    d->result = 0;
    d->titlebar = 0;
    return keep(store().dialogs, std::move(d), OT_DIALOG);
}

ScriptWord make_button()
{
    auto b = std::make_unique<ButtonObject>();
    b->next = nullptr;
    b->art = empty();
    b->action = null_script();
    b->visible = 1;
    b->x = b->y = 0;
    b->border = 1;
    b->cursor = 0;
    b->id = 0;
    return keep(store().buttons, std::move(b), OT_BUTTON);
}

ScriptWord make_text()
{
    auto t = std::make_unique<TextObject>();
    t->next = nullptr;
    t->text = empty();
    t->transparent = 0;
    t->unused_script = null_script();
    t->visible = 1;
    t->x = t->y = 0;
    t->w = t->h = 100;
    t->justify = 1;
    t->color = t->delta_size = t->point_size = t->use_tip = t->id = 0;
    return keep(store().texts, std::move(t), OT_TEXT);
}

ScriptWord make_movie_player()
{
    auto m = std::make_unique<MoviePlayerObject>();
    // Unused slots get the empty text as well, since compiled code can read them directly.
    for (ScriptWord& n : m->names)
        n = empty();
    m->name_count = m->next_index = 0;
    m->fullscreen = 1;
    m->width = m->height = m->doubled = m->looped = 0;
    m->caption = empty();
    return keep(store().movies, std::move(m), OT_MOVIE_PLAYER);
}

ScriptWord make_slideshow()
{
    auto s = std::make_unique<SlideshowObject>();
    for (ScriptWord& n : s->names)
        n = empty();
    s->name_count = 0;
    s->fullscreen = 1;
    s->doubled = s->looped = 0;
    s->caption = empty();
    s->delay = 10;
    return keep(store().slideshows, std::move(s), OT_SLIDESHOW);
}

ScriptWord make_window()
{
    auto w = std::make_unique<WindowObject>();
    w->x = w->y = -1;
    w->w = 320;
    w->h = 240;
    w->fgcolor = WINDOW_TEXT_COLOUR;
    w->bgcolor = WINDOW_FACE_COLOUR;
    w->caption = w->text = empty();
    w->anim = 0;
    return keep(store().windows, std::move(w), OT_WINDOW);
}

ScriptWord make_record(int type_code)
{
    ObjectStore& s = store();
    switch (type_code) {
    case OT_DIALOG: return make_dialog();
    case OT_BUTTON: return make_button();
    case OT_TEXT: return make_text();
    case OT_MOVIE_PLAYER: return make_movie_player();
    case OT_SLIDESHOW: return make_slideshow();
    case OT_NUMBER: return keep(s.numbers, std::make_unique<NumberObject>(NumberObject{0}), type_code);
    case OT_STRING: return keep(s.strings, std::make_unique<StringObject>(StringObject{empty()}), type_code);
    case OT_SCRIPT: return keep(s.scripts, std::make_unique<ScriptObject>(ScriptObject{null_script()}), type_code);
    case OT_REGISTRY: return keep(s.registries, std::make_unique<RegistryObject>(), type_code);
    case OT_FILE: return keep(s.files, std::make_unique<FileObject>(), type_code);
    case OT_WINDOW: return make_window();
    default: return 0;
    }
}

// Returns zero-filled memory owned by the store, so callers must not free it.
char* new_buffer(std::size_t size)
{
    auto buf = std::make_unique<char[]>(size);
    char* p = buf.get();
    store().buffers.push_back(std::move(buf));
    return p;
}

} // namespace

ScriptWord create_object_record(int type_code)
{
    try {
        return make_record(type_code);
    } catch (const std::bad_alloc&) {
        // Running out of memory gives 0 just as an unknown type code does, so callers have one
        // value to test.
        return 0;
    }
}

int object_type(ScriptWord object)
{
    // Using find rather than operator[] keeps a question about an unknown address from adding an
    // entry.
    auto it = store().types.find(object);
    return it == store().types.end() ? 0 : it->second;
}

void objects_free_all()
{
    ObjectStore& s = store();
    // Keys and streams are raw pointers that no destructor releases, so they must go before the
    // store is emptied. Deleting a null key is harmless, but a null stream must not reach fclose.
    for (auto& r : s.registries)
        delete r->key;
    for (auto& f : s.files)
        if (f->stream)
            std::fclose(f->stream);
    s = ObjectStore{};
}

void string_set(StringObject* s, const char* text, std::size_t length)
{
    char* buf = new_buffer(length + 1);
    // The copy is made while the old buffer is still alive, so text may point into the string's
    // own buffer. A length of 3 takes 4 bytes, and capacity becomes 4.
    std::memcpy(buf, text, length);
    buf[length] = 0;
    s->buffer = buf;
    s->capacity = length + 1;
    s->value = text_word(buf);
}

char* string_reserve(StringObject* s, std::size_t size)
{
    if (s->buffer && s->capacity >= size)
        return s->buffer;
    s->buffer = new_buffer(size);
    // The new buffer starts as an empty text: old contents are not copied, so a caller that needs
    // them must keep the old pointer. size must be at least 1 for this write.
    s->buffer[0] = 0;
    s->capacity = size;
    s->value = text_word(s->buffer);
    return s->buffer;
}

void bind_object_natives()
{
    set_object_factory(create_object_record);
    bind_list_natives();
    bind_string_natives();
    bind_file_natives();
}
