#include "system/bind/bindsvc.h"

#include "scene/pipeline/r3dmath.h"
#include "scene/textures/dtexture.h"
#include "system/shellsvc.h"

void SETUP_bindservices()
{
    // Match scene.
    shellservices.R3D_initConstants = R3D_initConstants;
    shellservices.DTEX_setPreferIndexed = DTEX_setPreferIndexed;
}
