// The competition banner: the large white caption shown over the stadium at
// the end of a competition match ("YOU ARE THROUGH|TO THE|FINAL|"), a flat
// mesh of letter quads from the text overlay drawn in its own camera and
// revealed one letter a game step with a click.
//
//     CompetitionBanner b;
//     BANNER_init(&b, 3, overlay);
//     BANNER_build(&b);
//     BANNER_step(&b);         // every game step: one more letter
//     BANNER_draw(&b);         // every frame
//     BANNER_free(&b);
//
// Game thread only.
#pragma once
#include <cstdint>

#include "7limra/glimradrv.h"   // R3DVertex

struct TextOverlay;

constexpr int32_t BANNER_KINDS = 15;
constexpr int32_t BANNER_TEXTMAX = 64;      // room for the longest message and its end

struct CompetitionBanner {
    int32_t kind;                 // 0..14
    int32_t letterCount;
    float* corners;               // 4 corners x (x, y, z) a letter
    R3DVertex* vertices;          // 4 a letter
    uint16_t* bankIndex;          // a letter
    float rotation[9];
    float position[3];
    TextOverlay* overlay;
    int32_t revealed;
};

// The session's form (an arena block holding the built banner).
struct MatchBanner : CompetitionBanner {};

// The message of a kind ('|' ends a line); null outside 0..14.
const char* BANNER_message(int32_t kind);

void BANNER_init(CompetitionBanner* b, int32_t kind, TextOverlay* overlay);
// The letters of the kind's message measured and placed; false when the
// arrays cannot be had (no letters then).
bool BANNER_build(CompetitionBanner* b);
// One more letter shown with sound 90 while some are left; the rate the
// session passes is not used.  1 once every letter is shown.
int BANNER_step(CompetitionBanner* b, int32_t rate = 0);
void BANNER_draw(CompetitionBanner* b);
void BANNER_free(CompetitionBanner* b);

// The session's forms: init and build in an arena block (null when the
// arena is full or the kind is unknown); free and give back.
MatchBanner* BANNER_new(int32_t kind, TextOverlay* overlay);
void BANNER_delete(MatchBanner* b);
