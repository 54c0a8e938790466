// Object animations: an object's shape frame (the last two characters of
// its shape code, as two digits) and, on request, its opacity, moved over
// library ticks, one record an animated object.
//
//     FECM_startAnim(arrow, 0, 5, 13653, FECM_LOOP | FECM_PINGPONG);
//     FECM_updateAnims(elapsed);        // the base handler's screen tick
//     FECM_stopAll();                   // every base screen change
#pragma once
#include <cstdint>

struct FeObject;

// Flag bits.
enum : uint32_t {
    FECM_BACKWARDS = 1u << 1,
    FECM_LOOP = 1u << 2,
    FECM_PINGPONG = 1u << 3,
    FECM_RETURNING = 1u << 4,   // the return half of a ping-pong
    FECM_RESTART = 1u << 5,     // may start again on an animated object
    FECM_ALPHA = 1u << 6,       // the opacity moves too
};

struct FECM_ANIM {
    FECM_ANIM* next;
    FeObject* object;           // shown only while still in the pool with its id
    uint32_t id;
    int32_t start, end;         // 16.16
    int32_t step;               // 16.16 a tick
    uint32_t flags;
    int32_t value;
    int32_t alphaStart, alphaEnd, alpha, alphaStep;   // 16.16
};

// The records at most animated at once.
constexpr int FECM_RECORDS = 64;

// Frames given whole; the step in 16.16 a tick.  Null when the object is
// already animated and flags lack FECM_RESTART, or every record is in use.
FECM_ANIM* FECM_startAnim(FeObject* object, int startFrame, int endFrame, int32_t step, uint32_t flags);
// Opacity from start to end (0..256, whole) at step (16.16 a tick).
void FECM_setAlpha(FECM_ANIM* anim, int start, int end, int32_t step);
FECM_ANIM* FECM_findAnim(const FeObject* object);
// Finishes at the end value and frees the record.
void FECM_stopAnim(FeObject* object);
void FECM_stopAll();
// Advances every record by the ticks elapsed; a finished one is freed.
void FECM_updateAnims(uint32_t elapsed);
FECM_ANIM* FECM_newAnim();
void FECM_freeAnim(FECM_ANIM* anim);
int FECM_count();

// The object's shape code with its last two characters the frame (0..99);
// nothing for an object without a picture.
void FE_setShapeFrame(FeObject* object, int frame);
