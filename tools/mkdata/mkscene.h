// Cut scenes of our own: the scene files the match plays after goals, fouls
// and at the start and end of periods, and the table "dataingame/sctable.sti"
// that lists them.  The builders write the game's exact layouts (a 56-byte
// header, motion names, events, track headers and team blocks; the table a
// count and 48-byte entries); the places the game fills on loading are left
// 0.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct MkSceneEvent {
    int16_t a = 0, b = 0, c = 0;
    int16_t frame = 0;
    int16_t duration = 0;
    uint16_t kind = 0;
};

// Event makers.  Positions are whole pitch units; angles degrees with 0
// along +z and 90 along +x.
MkSceneEvent mkscene_point(uint16_t kind, int frame, int x, int y, int z, int duration = 0);
MkSceneEvent mkscene_value(uint16_t kind, int frame, int32_t value, int duration = 0);
// Kind 1: motion `index` of the scene's list facing `degrees`; the blend
// byte (start tick / 2) and the parameter byte (blend ticks).
MkSceneEvent mkscene_motion(int frame, int index, int degrees, int blend = 0, int parameter = 0);

struct MkSceneTrack {
    int16_t player = 0;                 // the player place the track is written for
    std::vector<MkSceneEvent> events;   // in frame order
};

struct MkSceneBlock {
    uint8_t rule = 0;                   // which team plays the block
    std::vector<MkSceneTrack> tracks;   // by player place (track 1: the highlighted actor)
};

struct MkScene {
    uint32_t id = 0;                    // group code, variant in the low 4 bits
    uint32_t flags = 0;
    int16_t lastFrame = 0;
    std::vector<std::string> motions;   // names of the motion archive
    std::vector<MkSceneEvent> director;
    std::vector<MkSceneTrack> cameras;
    std::vector<MkSceneBlock> blocks;
    MkSceneTrack referee;
    MkSceneTrack ball;
};

struct MkSceneEntry {
    std::string name;
    uint32_t situation = 0, detail = 0, context = 0, extra = 0;
    std::string tag;
};

struct MkSceneFile {
    MkSceneEntry entry;                 // its table entry (the name is the file's)
    MkScene scene;
};

// Every context of the command-file road and beyond: all kinds of match,
// both pitch orientations, all stages; all extra bits.
constexpr uint32_t MKSCENE_ANYCONTEXT = 0xE3FE;
constexpr uint32_t MKSCENE_ANYEXTRA = 0x1C00;

std::vector<uint8_t> mkscene_file(const MkScene& scene);
std::vector<uint8_t> mkscene_table(const std::vector<MkSceneEntry>& entries);
// The generated set, in table order.
const std::vector<MkSceneFile>& mkscene_set();
// Writes DIR/dataingame/sctable.sti and the scene files beside it; false
// when a scene names a motion the motion archive lacks (mkscenes.cpp).
bool mkscenes(const std::string& dir);
