// The set-piece aim record and its tables: kept apart from the aiming so
// the records link without it.
#include "match/setp.h"

// Defines the single set-piece aim record, the last launch kind, which starts at 0, and two
// constant lookup tables.
SetPieceAim setpieceaim;
int32_t setplastlaunchkind;

const TakeType taketypes[10] = {{TT_THROW_IN_POSX, -255, "TT_THROW_IN_POSX"},
                                {TT_THROW_IN_NEGX, 256, "TT_THROW_IN_NEGX"},
                                {TT_GK_DROPKICK_NEAR, 0, "TT_GK_DROPKICK_NEAR"},
                                {TT_GK_DROPKICK_FAR, 512, "TT_GK_DROPKICK_FAR"},
                                {TT_FREE_KICK_NEAR, 0, "TT_FREE_KICK_NEAR"},
                                {TT_FREE_KICK_FAR, 0, "TT_FREE_KICK_FAR"},
                                {TT_CORNER_KICK_POSX_POSZ, -298, "TT_CORNER_KICK_POSX_POSZ"},
                                {TT_CORNER_KICK_NEGX_POSZ, 299, "TT_CORNER_KICK_NEGX_POSZ"},
                                {TT_CORNER_KICK_NEGX_NEGZ, 213, "TT_CORNER_KICK_NEGX_NEGZ"},
                                {TT_CORNER_KICK_POSX_NEGZ, -212, "TT_CORNER_KICK_POSX_NEGZ"}};

// Each pair runs from low to high and spans 244. The corner rows of taketypes fall into these
// ranges in a different order: -298 lies in the last, 299 in the second, 213 in the first and -212
// in the third.
const CornerRange cornerranges[4] = {{6, 250}, {262, 506}, {-249, -5}, {-505, -261}};
