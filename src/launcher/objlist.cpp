// Methods that build lists (dialog buttons and texts, movie and slide
// names), and those of script, system and text objects.

#include <cstdio>
#include <string>

#include "launcher/object.h"
#include "launcher/objnative.h"
#include "launcher/startup.h"
#include "platform/hostfs.h"

namespace {

TextControlUpdate g_text_update = nullptr;

// Appends an element at the end of its dialog's list and numbers it.  An
// element already in a dialog is left where it is: adding it again would
// link the list into a loop.
template <class T>
void append_element(DialogObject* d, T*& first, T* e)
{
    if (!e || e->owner)
        return;
    T** link = &first;
    while (*link)
        link = &(*link)->next;
    *link = e;
    e->next = nullptr;
    e->owner = d;
    e->id = d->next_id++;
}

ScriptWord dialog_add_buttons(NativeFrame& f)
{
    auto* d = object_as<DialogObject>(f.args[0]);
    if (f.count < 2 || d->shown)
        return 0;
    for (int i = 1; i < f.count; ++i)
        append_element(d, d->first_button, object_as<ButtonObject>(f.args[i]));
    return 0;
}

ScriptWord dialog_add_texts(NativeFrame& f)
{
    auto* d = object_as<DialogObject>(f.args[0]);
    if (f.count < 2 || d->shown)
        return 0;
    for (int i = 1; i < f.count; ++i)
        append_element(d, d->first_text, object_as<TextObject>(f.args[i]));
    return 0;
}

// Names beyond the sixteenth are ignored.
void add_names(ScriptWord* names, ScriptWord& count, const NativeFrame& f)
{
    for (int i = 1; i < f.count; ++i) {
        if (count < 0 || count >= MEDIA_LIST_SLOTS)
            return;
        names[count++] = f.args[i];
    }
}

ScriptWord movie_add_movies(NativeFrame& f)
{
    auto* m = object_as<MoviePlayerObject>(f.args[0]);
    if (f.count >= 2)
        add_names(m->names, m->name_count, f);
    return 0;
}

ScriptWord slideshow_add_images(NativeFrame& f)
{
    auto* s = object_as<SlideshowObject>(f.args[0]);
    if (f.count >= 2)
        add_names(s->names, s->name_count, f);
    return 0;
}

// A program read here stays for the rest of the run, so copies of an old
// value elsewhere stay valid.
ScriptWord script_read(NativeFrame& f)
{
    auto* s = object_as<ScriptObject>(f.args[0]);
    if (f.count != 2)
        return s->value;
    const ScriptProgram* p = load_compiled_script(script_text(f.args[1]));
    s->value = program_word(p ? p : script_null_program());
    return s->value;
}

ScriptWord script_run(NativeFrame& f)
{
    if (f.count == 1)
        run_script(script_program(object_as<ScriptObject>(f.args[0])->value));
    return 0;
}

ScriptWord system_version(NativeFrame& f)
{
    static char text[160];
    if (f.count != 1)
        return text_word(script_empty_text());
    std::string name, release;
    if (!plat::systemversion(name, release))
        return text_word(script_empty_text());
    int major = 0, minor = 0, build = 0;
    std::sscanf(release.c_str(), "%d.%d.%d", &major, &minor, &build);
    std::snprintf(text, sizeof text, "%s Version %d.%d Build %d", name.c_str(), major, minor, build & 0xFFFF);
    return text_word(text);
}

ScriptWord text_set_text(NativeFrame& f)
{
    auto* t = object_as<TextObject>(f.args[0]);
    if (f.count != 2)
        return 0;
    t->text = f.args[1];
    if (t->control && g_text_update)
        g_text_update(t);
    return 0;
}

} // namespace

void set_text_control_update(TextControlUpdate fn) { g_text_update = fn; }

void bind_list_natives()
{
    bind_native(OT_DIALOG, "add_buttons", dialog_add_buttons);
    bind_native(OT_DIALOG, "add_texts", dialog_add_texts);
    bind_native(OT_MOVIE_PLAYER, "add_movies", movie_add_movies);
    bind_native(OT_SLIDESHOW, "add_images", slideshow_add_images);
    bind_native(OT_SCRIPT, "read", script_read);
    bind_native(OT_SCRIPT, "run", script_run);
    bind_native(OT_SYSTEM, "version", system_version);
    bind_native(OT_TEXT, "set_text", text_set_text);
}
