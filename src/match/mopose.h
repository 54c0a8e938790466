// Poses: a channel's frames (with its superseded channels blended in) as
// 16 joints, the look and lean twists, body scale and forward kinematics,
// and sampling a motion without a channel.
#pragma once
#include <cstdint>

#include "match/mo.h"

// Every pose built for an actor starts as a copy of the rest pose, so
// motions that carry only rotations get the skeleton's bone offsets.
// Both return the event word of frame A (left and right exchanged when
// mirrored); 0 and nothing written for a null channel or motion.
uint32_t MO_buildpose(MotionChannel* channel, Pose* pose);
uint32_t MO_pose(MotionChannel* channel, Pose* pose);
// Blends an older channel into a pose; twists[0..1] move toward its twists.
void MO_blendpose(MotionChannel* older, Pose* pose, int32_t twists[2], Fixed weight);

void MO_normalizequats(Pose* pose);
void MO_applytwist(Pose* pose, int32_t angle);
void MO_applytwist2(Pose* pose, int32_t angle);
void MO_setlook(Pose* pose, Fixed scale);

void MO_forwardkin(JointTransform out[MO_JOINTS], const Pose* pose, const Fixed root[3]);
void MO_jointtransforms(MotionChannel* channel, JointTransform out[MO_JOINTS], Pose* pose);

// A motion at a time without a channel, through the caller's frame cache;
// 'mirror' is 0 or non-zero.  0 when the motion is missing.
int MO_sampleframe(const MotionDescriptor* desc, int32_t time, int mirror, int32_t heading, Pose* pose,
                   FrameCache* cache);
int MO_sampleframeex(const MotionDescriptor* desc, int32_t time, int mirror, int32_t heading, Pose* pose,
                     Fixed weight, FrameCache* cache);
// Joint transforms of a motion at a time, the root moved by the motion's
// own travel since frame 0 (turned by the heading like the body).
int MO_sampleworld(const MotionDescriptor* desc, const Fixed root[3], int32_t time, int mirror,
                   int32_t heading, JointTransform out[MO_JOINTS], Pose* pose);

// The frame cache of state 2 x actor + k (actor 0..22, k 0 or 1), its
// channel's cached frames dropped; null when the pool is smaller.
FrameCache* MO_actorstate(int32_t actor, int32_t k);
