// Music: up to ten streamed tracks found at start-up in the music folder,
// played in shuffled order on one sound stream that holds the track
// playing and the next one.  The front end starts and fades the menu
// music; a match pause brings music in and the resume takes it out.
//
//     AUD_musicinit();                     // AUD_init
//     AUD_musicplay(200, 100, nullptr);    // fade in over 200 ms, the next track
//     AUD_musicservice();                  // each step or front-end frame
//     AUD_musicfadeout(700);
//     AUD_musicfree();                     // AUD_shutdown
#pragma once
#include <cstdint>

constexpr int MUSIC_TRACKS = 10;
constexpr int MUSIC_NAMEMAX = 14;          // longer track names are skipped

// Fade states.
enum : uint32_t { MUSIC_PLAYING = 0, MUSIC_FADING = 1, MUSIC_STOPPED = 2 };

struct MusicTrack {
    char name[MUSIC_NAMEMAX + 2];
};

struct MusicState {
    uint32_t ready;
    int32_t stream;                         // -1 none
    void* block;                            // "muzik"
    MusicTrack* tracks;                     // "musikelem"
    int32_t count;                          // 1..10
    uint32_t order[MUSIC_TRACKS];           // shuffled track indices
    int32_t left;                           // tracks still to play from the order
    int32_t request[2];                     // current and next, -1 none
    int32_t status[4];                      // of the last check
    int32_t level;                          // percent
    uint32_t fade;                          // MUSIC_*
    uint32_t fadeend;                       // library tick
    char folder[260];
    char wanted[MUSIC_NAMEMAX + 2];         // empty: the next shuffled track
};
extern MusicState audmusic;

void AUD_musicinit();
void AUD_musicfree();
void AUD_musicservice();
// fade in ms, level in percent, name null: the next shuffled track.
void AUD_musicplay(int fade, int level, const char* name);
void AUD_musicfadeout(int ms);
void AUD_musicvolume();
