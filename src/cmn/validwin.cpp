/*
 * Checks a window descriptor field by field against inclusive ranges. checkwindow hands its fields
 * one after another to checkwindowfield, which answers 1 or 0 and, while abortonerror is set,
 * reports a bad value through fatalabort with the window's dimensions and address. Equal bounds
 * mean that one exact value is required.
 */
#include "cmn/validwin.h"

#include "win/abort.h"

int checkwindowfield(const WIND* w, int32_t value, const char* field, int32_t low, int32_t high, int hex)
{
    if (value >= low && value <= high)
        return 1;
    if (!abortonerror)
        return 0;
    // The report reads width, height and bpp through w, so a direct caller with a bad value and
    // abortonerror set must pass a real descriptor.
    unsigned long at = (unsigned long)(uintptr_t)w;
    ABORTPOS();
    if (low == high && hex)
        fatalabort("checkwindow - BAD WINDOW FIELD '%s'.\nVALUE IS %x.  SHOULD BE %x.  %dx%dx%d @ %lx\n", field,
                   (unsigned)value, (unsigned)low, w->width, w->height, w->bpp, at);
    else if (low == high)
        fatalabort("checkwindow - BAD WINDOW FIELD '%s'.\nVALUE IS %d.  SHOULD BE %d.  %dx%dx%d @ %lx\n", field,
                   value, low, w->width, w->height, w->bpp, at);
    else if (hex)
        fatalabort("checkwindow - BAD WINDOW FIELD '%s'.\nVALUE IS %x.  SHOULD BE %x..%x.  %dx%dx%d @ %lx\n", field,
                   (unsigned)value, (unsigned)low, (unsigned)high, w->width, w->height, w->bpp, at);
    else
        fatalabort("checkwindow - BAD WINDOW FIELD '%s'.\nVALUE IS %d.  SHOULD BE %d..%d.  %dx%dx%d @ %lx\n", field,
                   value, low, high, w->width, w->height, w->bpp, at);
    return 0;
}

int checkwindow(const WIND* w)
{
    if (!w)
        return 0;
    // The results are joined with &=, not &&, so one bad field does not keep the later ones from
    // being checked.
    int ok = checkwindowfield(w, (int32_t)w->id, "id", (int32_t)WIND_ID, (int32_t)WIND_ID, 1);
    ok &= checkwindowfield(w, w->width, "width", 1, 16384, 0);
    ok &= checkwindowfield(w, w->height, "height", 1, 16384, 0);
    ok &= checkwindowfield(w, w->bpp, "bpp", 1, 32, 0);
    ok &= checkwindowfield(w, w->type, "type", 0, 127, 1);
    ok &= checkwindowfield(w, w->minx, "minx", 0, 16384, 0);
    ok &= checkwindowfield(w, w->maxx, "maxx", 0, 16384, 0);
    ok &= checkwindowfield(w, w->miny, "miny", 0, 16384, 0);
    ok &= checkwindowfield(w, w->maxy, "maxy", 0, 16384, 0);
    return ok;
}
