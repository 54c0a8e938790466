// What draws each draw kind of the object tables, and the object texts:
// the front end's drawing modules bound to the objects' tables and to the
// framework's hooks (the font, the shape cache, the badges, backdrops).
//
//     FE_bindDrawKinds();     // before the first screen (idempotent)
#pragma once
#include <cstdint>

struct FeObject;

void FE_bindDrawKinds();
// Draw kind 0 and 1: the object's picture (opaque, or blended with the
// object's alpha when 'translucent').
void FE_drawPicture(FeObject* object, int translucent);
// Draw kind 3: the playing movie's frame at the object's position.
void FE_drawMovie(FeObject* object);
// The width an object's text takes when drawn (its widest line) and its
// number of lines; 0 without a text or a font.
int32_t FE_objectTextWidth(const FeObject* object, int32_t* lines);
