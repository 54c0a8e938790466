// The script methods of dialogs, slide shows, movie players and window
// objects.
#include "launcher/dlgnatives.h"

#include "launcher/dialog.h"
#include "launcher/object.h"
#include "launcher/slides.h"
#include "launcher/vocab.h"
#include "launcher/winobj.h"

namespace {

// Lets scripts drive dialogs, slide shows, movie players and window objects. Each wrapper takes
// the object from args[0], reads one more argument where its method has one, calls the function
// that does the work and turns the result into a script word. register_dialog_natives ties the
// wrappers to object types and method names. The cast to a record is unchecked, so a wrapper must
// be bound under the type it casts to.
ScriptWord nat_display(NativeFrame& f)
{
    // The object itself counts as an argument, so count is 2 when the script passed one; without
    // this test args[1] would be read past the arguments given.
    const int inside = f.count >= 2 ? script_number(f.args[1]) : 0;
    return number_word(dialog_display(object_as<DialogObject>(f.args[0]), inside, f.machine));
}
ScriptWord nat_refresh(NativeFrame& f) { return number_word(dialog_refresh(object_as<DialogObject>(f.args[0]))); }
ScriptWord nat_end(NativeFrame& f)
{
    return number_word(dialog_end(object_as<DialogObject>(f.args[0]), f.count >= 2 ? script_number(f.args[1]) : 0));
}
ScriptWord nat_minimize(NativeFrame& f) { return number_word(dialog_minimize(object_as<DialogObject>(f.args[0]))); }
ScriptWord nat_restore(NativeFrame& f) { return number_word(dialog_restore(object_as<DialogObject>(f.args[0]))); }
ScriptWord nat_show(NativeFrame& f) { return number_word(dialog_show(object_as<DialogObject>(f.args[0]))); }
ScriptWord nat_hide(NativeFrame& f) { return number_word(dialog_hide(object_as<DialogObject>(f.args[0]))); }
ScriptWord nat_slides(NativeFrame& f) { return number_word(slideshow_show(object_as<SlideshowObject>(f.args[0]))); }
ScriptWord nat_play(NativeFrame& f)
{
    // With no argument the name goes on as null, so movie_play has to accept a null name.
    return number_word(movie_play(object_as<MoviePlayerObject>(f.args[0]), f.count >= 2 ? script_text(f.args[1]) : nullptr));
}
ScriptWord nat_play_all(NativeFrame& f) { return number_word(movie_play_all(object_as<MoviePlayerObject>(f.args[0]))); }
ScriptWord nat_wcreate(NativeFrame& f) { return number_word(window_create(object_as<WindowObject>(f.args[0]))); }
ScriptWord nat_wkill(NativeFrame& f) { return number_word(window_kill(object_as<WindowObject>(f.args[0]))); }

} // namespace

bool register_dialog_natives()
{
    bool ok = true;
    // Unlike &&, the &= does not short-circuit: after one failed binding the rest are still tried,
    // and ok stays false.
    ok &= bind_native(OT_DIALOG, "display", nat_display);
    ok &= bind_native(OT_DIALOG, "refresh", nat_refresh);
    ok &= bind_native(OT_DIALOG, "end", nat_end);
    ok &= bind_native(OT_DIALOG, "minimize", nat_minimize);
    ok &= bind_native(OT_DIALOG, "restore", nat_restore);
    ok &= bind_native(OT_DIALOG, "show", nat_show);
    ok &= bind_native(OT_DIALOG, "hide", nat_hide);
    ok &= bind_native(OT_SLIDESHOW, "show", nat_slides);
    ok &= bind_native(OT_MOVIE_PLAYER, "play", nat_play);
    ok &= bind_native(OT_MOVIE_PLAYER, "play_all", nat_play_all);
    ok &= bind_native(OT_WINDOW, "create", nat_wcreate);
    ok &= bind_native(OT_WINDOW, "kill", nat_wkill);
    return ok;
}
