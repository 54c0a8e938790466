// Weather: falling snow that settles and rain that splashes around the
// camera, and the flares over the stadium's light points.  Intensity, fall
// speed and wind follow the match settings' tables over the match.  Every
// motion is per drawn frame.
//
//     WEATHER_reset();  WEATHER_init(miscBank);        // with the match world
//     WEATHER_updateSnow(eye);  WEATHER_drawSnow();     // each frame, weather 3 or 4
//     WEATHER_updateRain(eye);  WEATHER_drawRain();     // each frame, weather 2
//     WEATHER_drawFlares(count, lights);                // night matches
//
// Random numbers come from the C library's rand, as the game's own
// effects do (not the simulation's generator).  Game thread only.
#pragma once
#include <cstdint>

struct TextureBank;

constexpr int32_t WEATHER_PARTICLES = 500;

// A floodlight or flare, in the stadium file and in memory.
#pragma pack(push, 1)
struct StadiumLight {
    float x, y, z;
    float red, green, blue;   // 0.0 to 2.0 (2.0 = full)
    uint8_t light;            // 1: floodlight
    uint8_t time;             // 1: lit in day matches, 0: in night matches
    uint8_t spare;
    uint8_t flare;            // 1: flare
    uint16_t spare2, spare3;
};
#pragma pack(pop)
static_assert(sizeof(StadiumLight) == 32);

enum : int32_t { SPRITE_SNW1, SPRITE_SNW2, SPRITE_SNW3, SPRITE_SNW4, SPRITE_SNW5, SPRITE_SNW6,
                 SPRITE_RAIN, SPRITE_SPL1, SPRITE_SPL2, WEATHER_SPRITES };

struct WeatherEffect {
    float dropFraction;
    int32_t count;
    TextureBank* bank;
    float sprites[WEATHER_SPRITES][3][2];   // bottom-left, top-right, bottom-right
    float flare[4][2];                      // bottom-left, top-left, top-right, bottom-right
    float boxMin[3], boxMax[3];
    float rainFall, snowFall;
    float windX, windZ;
};

extern WeatherEffect weather;
// The particles, shared by snow and rain.
extern float WEATHER_particles[WEATHER_PARTICLES][3];

void WEATHER_reset();
void WEATHER_init(TextureBank* bank);
void WEATHER_applySettings();
void WEATHER_updateSnow(const float* eye);
void WEATHER_drawSnow();
void WEATHER_updateRain(const float* eye);
void WEATHER_drawRain();
// The ground rectangle (minimum x, z, maximum x, z) inside which flares
// above the ground are not drawn.
void WEATHER_setGround(const float* rect);
void WEATHER_drawFlares(int32_t count, const StadiumLight* lights);
// The next update scatters the particles again, as at program start.
void WEATHER_firstUse();
