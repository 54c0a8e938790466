// Formation records: the tables loaded from the archive, the role caches,
// the pitch scales and the ball zones (kept apart from the role positions so
// that readers of the records link without them).
#include "match/form.h"

#include "cmn/fixdiv.h"
#include "cmn/fixmath.h"
#include "match/fx.h"
#include "match/pitch.h"

FormationTables formtables;
RoleCache rolecaches[2][2];
RoleCacheEntry rolecacheentries[2][2][FORM_SLOTS];
FormScales formscales;
FormZoneCell formzonecell;

namespace {

// A real dimension squeezed towards the reference one when larger.
int32_t squeezed(int32_t real, int32_t reference)
{
    if (real <= reference)
        return real;
    int32_t v = real - (real - reference) / 4;
    return v < reference ? reference : v;
}

}  // namespace

void form_scale()
{
    int32_t W = pitchgeom.width, L = pitchgeom.length;
    int32_t w = squeezed(W, FORM_REFWIDTH), l = squeezed(L, FORM_REFLENGTH);
    FormScales& s = formscales;
    s.widthScale32 = fixdiv(w << 5, FORM_REFWIDTH);
    s.lengthScale32 = fixdiv(l << 5, FORM_REFLENGTH);
    s.widthScale = fixdiv(w, FORM_REFWIDTH);
    s.lengthScale = fixdiv(l, FORM_REFLENGTH);
    s.zoneFactorX = fixdiv(11, W);
    s.zoneFactorZ = fixdiv(21, L);
    s.cellWidth = W / 11;
    s.cellLength = L / 21;
}

int form_ballzone(const FixedPoint* point, int32_t* out, int sticky)
{
    const FormScales& s = formscales;
    // Columns 1..11 and rows 1..21 cover the pitch; 0 and the last lie beyond
    // its lines.
    int32_t col = (fx_wrapadd(fixmul(point->x, s.zoneFactorX), 0x58000) >> 16) + 1;
    int32_t row = (fx_wrapadd(fixmul(point->z, s.zoneFactorZ), 0xA8000) >> 16) + 1;
    if (sticky && formzonecell.valid) {
        int32_t x = point->x >> 16, z = point->z >> 16;
        int64_t left = int64_t(formzonecell.column - 1) * s.cellWidth - pitchgeom.halfWidth - 80;
        int64_t back = int64_t(formzonecell.row - 1) * s.cellLength - pitchgeom.halfLength - 80;
        if (left < x && x < left + s.cellWidth + 160 && back < z && z < back + s.cellLength + 160) {
            col = formzonecell.column;
            row = formzonecell.row;
        }
    }
    col = fx_clamp(col, 0, 12);
    row = fx_clamp(row, 0, 22);
    formzonecell = {1, col, row};
    int zone = col + 13 * row;
    if (out) {
        out[0] = zone;
        out[1] = FORM_ZONES - 1 - zone;
    }
    return zone;
}
