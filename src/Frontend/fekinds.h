// What draws each draw kind of the object tables, and the object texts:
// the front end's drawing modules bound to the objects' tables and to the
// framework's hooks (the font, the shape cache, the badges, backdrops).
//
//     FE_bindDrawKinds();     // before the first screen (idempotent)
#pragma once

struct FeObject;

void FE_bindDrawKinds();
// Draw kind 0 and 1: the object's picture (opaque, or blended with the
// object's alpha when 'translucent').
void FE_drawPicture(FeObject* object, int translucent);
// Draw kind 3: the playing movie's frame at the object's position.
void FE_drawMovie(FeObject* object);
