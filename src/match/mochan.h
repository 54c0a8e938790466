// Motion channels: one motion playing for one actor, with its time, marks,
// root motion and cross-fade from the motion it replaced.
//
// A slot is the channel word of a MotionControl: it points at the head
// channel; superseded channels hang behind it through 'older' until their
// fade is over.
#pragma once
#include <cstdint>

#include "match/mo.h"

// Starts a motion on the slot, cross-fading over 'blend' time units when a
// state is free.  The channel started, or null when the slot is empty and
// no state is free.
MotionChannel* MO_start(MotionChannel** slot, const MotionStart* start, int32_t blend);
void MO_restart(MotionChannel* channel, const MotionStart* start);
// Advances the head channel of the slot by the clock time since its last
// advance, firing marks, pulses, loops and the end through its callback.
void MO_advanceall(MotionChannel** slot);
void MO_advance(MotionChannel* channel, MotionChannel** slot);
// Takes the channel out of its chain and frees its state; returns the older
// channel, or the newer when there is none.
MotionChannel* MO_unlink(MotionChannel* channel);
void MO_checkmarks(MotionChannel* channel);
void MO_rootmotion(MotionChannel* channel, int initial);

void MO_settwistA(MotionChannel* channel, int32_t angle);
void MO_settwistB(MotionChannel* channel, int32_t angle);
void MO_setspeed(MotionChannel* channel, Fixed scale);
void MO_setheading(MotionChannel* channel, int32_t angle);
void MO_setposition(MotionChannel* channel, const Fixed point[3]);

// Queries; each first brings the cached values up to date.  A null channel
// answers as for no motion.
void MO_position(MotionChannel* channel, Fixed out[3]);
Fixed MO_rootheight(MotionChannel* channel);
int32_t MO_facingangle(MotionChannel* channel);
// The frames' own facing at the channel's time (negated when mirrored).
int32_t MO_facingoffset(MotionChannel* channel);
void MO_rootposition(MotionChannel* channel, Fixed out[3], Fixed heightScale);
uint32_t MO_prepareframes(MotionChannel* channel);
void MO_phase(MotionChannel* channel, int32_t* a, int32_t* b);
const uint8_t* MO_frame(MotionChannel* channel, int32_t n);
int32_t MO_phasestart(const MotionStart* start, MotionChannel* channel);
int32_t MO_matchphase(const MotionDescriptor* desc, int mirrored, int looping, int32_t a, int32_t b,
                      int32_t limit);

// Brings frameA, frameB, frame and frac up to the channel's time.
void MO_fetchframes(MotionChannel* channel);
// The channel's state in the pool.
MotionState* MO_stateof(MotionChannel* channel);
