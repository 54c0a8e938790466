// The movie player: one movie at a time, read through a chunked stream
// whose video chunks are decoded a few frames ahead into a queue of frame
// buffers, each with its display time on the movie's millisecond clock,
// and whose sound chunks ("SC..") go to a second tap for the sound
// library's stream player.  The caller's loop calls MAD_update once a
// frame; frames are drawn as they fall due (flag MADF_DRAWINUPDATE) or by
// MAD_drawframe.
//
//     MAD_init();
//     MAD_open(0, "data\\video\\vz_sting.mad", 0, 0, MADF_DRAWINUPDATE);
//     while (!MAD_isfinished()) { MAD_update(0); ... }
//     MAD_shutdown();
#pragma once
#include <cstdint>

#include "cmn/createw.h"

struct PLAYOPTS;
struct STRMTAP;

// What the player takes from the program around it, set by the program
// before MAD_init (the game's shell sets its own at start-up).  An entry
// left null is not there: the buffers come from the library's memory, the
// sound chunks are dropped, no front-end object is marked, a custom team
// has no film and movie paths have no prefix.
struct MadHooks {
    // Memory for the player's buffers ("vidbuf", "yuvbuf", "sndaud"); null
    // when there is none.
    void* (*reserve)(const char* name, int32_t size);
    void (*purge)(void* block);
    // The sound library's stream player, which plays the sound chunks.
    int32_t (*streamcalcmem)(int requests, int packets);
    int (*streamcreate)(STRMTAP* chunks, const PLAYOPTS* opts, int maxrequests, int packets, void* memory,
                        int32_t size);
    int32_t (*streamqueue)(int slot, int prebufferms, uint32_t request);
    int (*streamstop)(int slot);
    int (*streamdestroy)(int slot);
    // The front-end object MAD_update was given is to be drawn again.
    void (*markobject)(uint32_t objectid);
    // The save image (its custom teams name the films of theirs); null
    // without one.
    const uint8_t* (*saveimage)();
    // What goes before "data\video\": the CD's folder while the films
    // stayed on the CD, else "".
    const char* (*dataprefix)();
};
extern MadHooks madhooks;

// Open flags.
enum : uint32_t {
    MADF_FIXEDLEVEL = 0x01,      // the first decode level whatever the processor's clock
    MADF_ALWAYSREDRAW = 0x02,    // MAD_update marks the front-end object on every call
    MADF_LOOP = 0x04,            // start again when the chunks run out
    MADF_DRAWINUPDATE = 0x08,    // frames drawn as they fall due, only inside MAD_update
    MADF_QUIETDECODE = 0x10,     // MAD_update does nothing while the decode service is current
    MADF_NOPREFILL = 0x20,       // the prefill decodes no frames
    MADF_FLIP = 0x40,            // a page flip after every frame drawn
};

// Position that centres the picture on the display.
constexpr int32_t MAD_CENTRE = -9999;

constexpr int MAD_QUEUE = 6;                 // decoded frames kept ahead
constexpr uint32_t MAD_FRAMEBYTES = 256000;  // one frame buffer ("yuvbuf")
constexpr int32_t MAD_WORKWIDTH = 320, MAD_WORKHEIGHT = 400;
constexpr int MAD_NAMELEN = 264;

// End states.
enum { MADEND_READING = 0, MADEND_LASTCURRENT = 1, MADEND_LASTDECODED = 2, MADEND_QUEUEEMPTY = 3,
       MADEND_LASTDRAWN = 4 };

// Frame services.
enum { MADSVC_PREFILL = 0, MADSVC_DECODE = 1, MADSVC_WAIT = 2, MADSVC_DONE = 3 };

void MAD_init();
void MAD_shutdown();
// window 0: the first video page.  Nothing happens unless initialised.
void MAD_open(WIND* window, const char* name, int32_t x, int32_t y, uint32_t flags);
// The same with the movie in the caller's memory (kept until the movie
// is stopped); tests and the fuzz target.
void MAD_openmemory(WIND* window, const void* image, uint32_t size, int32_t x, int32_t y, uint32_t flags);
void MAD_update(uint32_t objectid);
// 1 when the shown frame was drawn at x, y.
int MAD_drawframe(int32_t x, int32_t y);
void MAD_stop();
int MAD_pause();
int MAD_resume();
int MAD_ispaused();
// 1 once the movie has ended, and whenever nothing plays: not initialised,
// or the open failed.
int MAD_isfinished();
// The file name of a team's movie ("" for an id without one); one static
// buffer, overwritten by the next call.
const char* MAD_moviepath(uint32_t id);

// Entry 'index' of the team movie table: its team id and film name; 0
// past the end.
int MAD_movieentry(int index, uint32_t* id, const char** name);

// The decode level of a processor clock in Hz (vendor factors applied),
// and the scale mode and disposable-frame choice it gives.
struct MadLevel {
    int decodedisposable;   // 1: disposable frames decoded unless late
    int scalemode;          // 0..3
};
MadLevel MAD_levelofclock(uint64_t hz, const char* vendor, uint32_t flags);

// The player's state for reports and tests.
struct MadState {
    int initialised, playing, finished;
    int service;
    int endstate;
    int scalemode, decodedisposable;
    int32_t x, y, width, height;
    int count;                    // decoded frames queued
    int32_t times[MAD_QUEUE];     // their display times
    int32_t nexttime;
    uint32_t duration;            // 16.16 ms
    int32_t movietime;
    int ready;
    int sound;                    // a sound stream exists
    int soundrequest;             // -1 none
    uint32_t shown;               // frames taken from the queue and shown
    uint32_t dropped;             // frames dropped unseen
    uint32_t skipped;             // chunks skipped without decoding
    uint32_t decoded;             // frames decoded
    uint32_t drawn;               // frames drawn
};
MadState MAD_state();
// The shown frame (rows of pixel pairs; null before the first frame).
const uint32_t* MAD_shownframe();
