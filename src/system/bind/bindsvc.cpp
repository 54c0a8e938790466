#include "system/bind/bindsvc.h"

#include "scene/overlay/gamefont.h"
#include "scene/pipeline/r3dmath.h"
#include "scene/textures/dtexture.h"
#include "system/shellsvc.h"

void SETUP_bindservices()
{
    // Match scene.
    shellservices.R3D_initConstants = R3D_initConstants;
    shellservices.DTEX_setPreferIndexed = DTEX_setPreferIndexed;
    shellservices.GFONT_create = GFONT_create;
    shellservices.GFONT_destroy = GFONT_destroy;
}
