// The team choice and venue screens' art (mkteamart.cpp): the turning
// badges "fsh/bdgs/PBnn.fsh" made from the large badges "fsh/BBnn.fsh" of
// the front end's art, and the ground pictures "fsh/STnn.fsh" of teams
// 1-20.
#pragma once
#include <vector>

#include "mkfeart.h"

constexpr int MKTEAM_VIEWS = 8;
constexpr int MKTEAM_BADGEW = 112, MKTEAM_BADGEH = 130;
// The size of the team films, so that a picture fills the film's place.
constexpr int MKTEAM_GROUNDW = 160, MKTEAM_GROUNDH = 128;

std::vector<MkFeFile> mkteam_turningbadges(const std::vector<MkFeFile>& art);
std::vector<MkFeFile> mkteam_groundbanks();
// Team 'id''s ground as a picture (MKTEAM_GROUNDW x MKTEAM_GROUNDH), its
// crowd as in 'frame' of a film.
std::vector<uint32_t> mkteam_ground(int id, int frame);
