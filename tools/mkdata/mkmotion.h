// The motion archive "moai.viv": procedural motions of our own in the
// game's motion format.  The names here are the ones the sequence table
// writer binds its sequences to.
//
// Skeleton (whole units; a player is about 94 tall, the standing root near
// 52).  Motion frame: +z forward, y up, x to the player's right (a left
// joint lies at negative x).  Every joint frame below the root has z as its
// sideways axis (toward the right) and x along its bone toward the child:
//   torso, neck and head: x up, y forward;
//   arms and legs: x down the limb, y backward (a half turn about z from
//   the torso);
// the root rotation takes the root's frame (x up, y forward, z right) into
// the motion frame.  "AAAAAA" holds the bone offsets of every joint (joint
// 0's is the standing root) and the five rotations of that rest pose; every
// other motion holds the root vector and all 16 rotations.
//
// Frame words 7..9 are the contact point of the motion's contact limb at
// that time (instep of a foot, forehead, chest, palms), found by forward
// kinematics; words 4..6 the root (pelvis) position with its travel.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct MkMotionInfo {
    std::string name;   // archive entry and descriptor name, at most 10 characters
    std::string what;   // what the motion shows
    bool loop;          // a cycle meant to be played looping
    int ticks;          // length in ticks
    int markA, markB, markC;   // as stored: -1, 0 (B) or -1 when absent
    std::string contact;       // the limb words 7..9 follow
};

// Every motion of the archive, in archive order ("AAAAAA" first).
const std::vector<MkMotionInfo>& mkmotion_list();
// The archive file.
std::vector<uint8_t> mkmotion_archive();
// Writes DIR/dataingame/moai.viv.
bool mkmotions(const std::string& dir);
