// Drawing one person: the level of detail by view distance, posing, the
// lighting vectors, the bone sphere tests that choose the clipping draw and
// the order of the limbs, the referee's card and the trophy held in cut
// scenes; and the part-list draws that pour a model's face lists into the
// kit record's banks.
//
//     if (PLRDRAW_chooseDetail(&slot, &view, models, position) & 1)
//         PLRDRAW_drawPerson(&slot, &view, lightCount, lights);
//
// Game thread only, inside the world drawing of a frame.
#pragma once
#include <cstdint>

#include "scene/players/pcmodel.h"

class Object3D;
struct TriangleList;

// The renderer state of one person (the head of the players container's
// slot record).
struct PlayerSlot {
    R3DTransform root;          // identity rotation, the person's position
    R3DTransform cameraRoot;    // root then the view; t[2] the depth
    int32_t team;               // 0 home, 1 away, 2 referee
    int32_t index;              // within the team
    int32_t visibility;         // chooseDetail's result
    int32_t head;               // head variant 0..3
    int32_t numberSlot;         // 0..19 number cells, 20 keepers, 21 referee
    int32_t face;               // player record index 0..21: the face cell
    FarPlayerModel* farModel;
    SkinnedPlayerModel* nearModel;
    TextureBank* banks[KIT_WORDS];
    float viewDistance;
};

constexpr int32_t PLRDRAW_KEEPERSLOT = 20;
constexpr int32_t PLRDRAW_REFEREESLOT = 21;

// Depth-order flags of drawPerson.
enum : uint32_t {
    PLRDRAW_VISIBLE = 1,      // a bone sphere test gave 1 or 3
    PLRDRAW_CLIP = 2,         // a test gave 3: drawClipped
    PLRDRAW_HEADBACK = 4,     // Head farther than LowerTorso
    PLRDRAW_RIGHTNEAR = 8,    // RHand nearer than LHand
    PLRDRAW_RIGHTBACK = 16,   // RHand farther than LowerTorso
    PLRDRAW_LEFTBACK = 32,    // LHand farther than LowerTorso
};

// What the person drawing shares with the rest of the scene: the camera
// position, the card colour, the number depth bias and the trophy (null:
// the world has none).  The players container and the world fill it.
struct PlayerDrawState {
    float cameraPosition[3];
    uint32_t cardColour;
    float numberBias;
    Object3D* cup;
};
extern PlayerDrawState PLRDRAW_state;

// The shadow step of drawPerson on 3D hardware (null: no shadows yet).
extern void (*PLRDRAW_shadowStep)(PlayerSlot* slot, const R3DTransform* view, int32_t lightCount,
                                  const float* lights);

// Texture offsets of the face cells (by player record index) and the
// number cells (by kit number slot).
extern const float PLRDRAW_faceCells[22][2];
extern const float PLRDRAW_numberCells[20][2];

// models: low, low again, medium, high, keeper medium, keeper high.
int32_t PLRDRAW_chooseDetail(PlayerSlot* slot, const R3DTransform* view, SkinnedPlayerModel* const* models,
                             const float* position);
// lights: lightCount records of 8 floats, the first three the position.
void PLRDRAW_drawPerson(PlayerSlot* slot, const R3DTransform* view, int32_t lightCount, const float* lights);
// The sphere tests and depth order of a posed model (steps 6 and 7).
uint32_t PLRDRAW_depthFlags(const PlayerModel* model);
void PLRDRAW_drawRefereeCard(PlayerSlot* slot, const R3DTransform* view);
void PLRDRAW_placeHeldObject(PlayerSlot* slot, const R3DTransform* view);
// The hand a frame's flag word gives the card: BONE_RHAND, BONE_LHAND or -1.
int32_t PLRDRAW_cardHand(uint32_t frameFlags);
// The card quad in that hand of a posed model (world transforms current).
void PLRDRAW_drawCard(const PlayerModel* model, int32_t hand, const R3DTransform* view, uint32_t colour);
// The object's placement between the hands of a posed model, and drawn.
void PLRDRAW_holdBetweenHands(const PlayerModel* model, Object3D* object, const R3DTransform* view);
// True for a motion name that holds the trophy ("AXSHTB2...").
bool PLRDRAW_holdsTrophy(const char* motionName);

// One part list into a bank's batches: vertex positions of its mesh node
// (four floats each, projected), colours (null: white), outcodes (null:
// unclipped), the texture offset and the depth bias.
void PLRDRAW_drawPart(const TriangleList& list, const float* vertices, const uint32_t* colours,
                      const uint8_t* outcodes, TextureBank* bank, float du, float dv, float bias);
