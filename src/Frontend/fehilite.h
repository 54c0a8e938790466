// What the base handler draws: the highlighted button's frame animation
// (lists A and B, by the button's second subtype 128-137), the bar pieces
// "SLXX" "SCXX" "SRXX" (and "SLYY" ... above, "SLCX" "SRCX" carried) that
// follow the highlight, and the selection panel "GO01"-"GO03".
#pragma once
#include <cstdint>

struct FeBase;
struct FeObject;
struct ScreenState;

// A highlight animation for the object when its second subtype asks for
// one (list B in icon mode, else list A).
void FE_attachHilite(FeBase& base, uint32_t object);
void FE_runHilites(FeBase& base, uint32_t elapsed);
void FE_updateBar(ScreenState* record);
// The panel's values moved by the ticks, then shown on its objects.
void FE_runPanel(FeBase& base, uint32_t elapsed);
void FE_showPanel(const FeBase& base);
// The selection effect: a selected button's picture pulses (its opacity
// down to 5/8 and back, 0.4 s a beat) until it is unselected, then shows
// its own opacity again.
void FE_startSelectEffect(FeBase& base, uint32_t object);
void FE_endSelectEffect(FeBase& base);
void FE_runSelectEffect(FeBase& base, uint32_t elapsed);
// The text colour by name ("wite", "blak"), marked for redrawing.
void FE_setTextColour(FeObject* object, const char* colour);
