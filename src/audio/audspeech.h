// The commentary's speech player: turns the event engine's speech requests
// into chains of recorded clips played back to back on one sound stream.
// A sentence is one clip of "Newspeech.str", with a team name, a player
// name or a stitched name clip before or after it.  While the commentator
// speaks, effects, chants and crowd are ducked under him.
//
//     AUD_speechinit();                    // match set-up
//     AUD_loadteamnames(); AUD_loadplayernames();
//     AUD_playevent(event, variant, mode); // the engine's slots 13 and 14
//     AUD_speechservice();                 // each step
//     AUD_speechfree();                    // match release
//
// Every file is checked when it is loaded; a bad index leaves speech off and
// a bad name table leaves that set of names off, each with a line naming
// the file.
#pragma once
#include <cstdint>

constexpr int SPEECH_ELEMENTS = 10;        // "spcelem"
constexpr int SPEECH_INFLIGHT = 5;         // clips queued on the stream at once
constexpr int SPEECH_NAMESLOTS = 34;       // 17 sheet places a team
constexpr int SPEECH_TEAMBUF = 49152;
constexpr int SPEECH_PLAYERBUF = 417792;
constexpr int SPEECH_MINEVENTS = 1098;     // the engine's events and one more
constexpr int SPEECH_TEAMFORMS = 5;        // clips a team: two forms, two later-season forms, a short form
constexpr int SPEECH_PLAYERFORMS = 3;      // player clips kept
constexpr int SPEECH_REQUESTWORD = 100;    // the stream's pre-buffer, ms

// Sentence kinds of a clip (its kind byte, bits 0..6; bit 7 picks the
// player's name form for kind 4).
enum : int {
    SPEECHK_PLAIN = 0,          // the clip
    SPEECHK_TEAMFIRST = 1,      // team name form 0, then the clip
    SPEECHK_STITCHFIRST = 2,    // the player's stitched clip, then the clip
    SPEECHK_TEAMAFTER = 3,      // the clip, then team name form 2
    SPEECHK_PLAYERAFTER = 4,    // the clip, then the player's name when quiet
    SPEECHK_TWOTEAMS = 5,       // the clip, first team form 0, second team form 1
};

// A checked "Newspeech.inf": counts and where its arrays lie in the image.
struct SpeechIndex {
    uint32_t events;            // E
    uint32_t clips;             // S
    const uint8_t* offsets;     // S x u32
    const uint8_t* index;       // E x u16
    const uint8_t* kinds;       // S x u8
};
// Checks an index image against the length of "Newspeech.str"; 'why' (at
// least 96 bytes) says what is wrong.  1 when good.
int AUD_checkspeechindex(const uint8_t* image, uint32_t size, uint32_t strsize, SpeechIndex* out, char* why);

// A checked ".off" table: N ids, M clips each, N x M + 1 offsets.
struct SpeechNameTable {
    uint32_t count;             // N
    uint32_t forms;             // M
    const uint8_t* ids;         // N x u32
    const uint8_t* offsets;     // N x M + 1 x u32
};
int AUD_checknametable(const uint8_t* image, uint32_t size, uint32_t strsize, uint32_t minforms, SpeechNameTable* out,
                       char* why);
// "stitched.off": N pairs of id and offset, every offset inside the ".str".
int AUD_checkstitchtable(const uint8_t* image, uint32_t size, uint32_t strsize, uint32_t* count, char* why);

struct SpeechElement {
    SpeechElement* next;
    uint32_t source;            // 0 stream file, 1 memory
    uint8_t mode;               // queue mode of its request
    const uint8_t* base;        // memory clips
    const char* path;           // file clips
    uint32_t offset;
    uint32_t bytes;             // memory clips: the clip's length
    int32_t request;            // -1 before it starts
    int32_t status[4];
};

struct SpeechList {
    SpeechElement* head;
    SpeechElement* tail;
    int32_t count;
};

struct PlayerNameElement {
    uint32_t id;                // speech-name id; 0 an unused slot
    int32_t offset[SPEECH_PLAYERFORMS];   // into "plybuf", -1 none
    uint32_t length[SPEECH_PLAYERFORMS];
};

struct StitchElement {
    uint32_t id;
    uint32_t offset;            // into "stitched.str"
};

struct SpeechPlayer {
    uint32_t enabled;
    int32_t stream;             // -1 none
    void* streamblock;          // "sndstr"
    SpeechElement* elements;    // "spcelem"
    SpeechList freelist, pending, playing;
    uint8_t* teambuf;
    int32_t teamoffset[2][3];   // name forms 0, 1 and 2; -1 none
    uint32_t teamlength[2][3];
    uint32_t teamused;
    PlayerNameElement* players; // "plyelem", ordered by id
    int32_t playercount;
    uint8_t* playerbuf;
    uint32_t playerused;
    StitchElement* stitches;    // "stitchelem", ordered by id
    int32_t stitchcount;
    uint8_t* indeximage;
    uint32_t indexsize;
    SpeechIndex index;
    uint32_t strsize;           // "Newspeech.str"
    uint32_t stitchsize;        // "stitched.str"
    char strpath[260];
    char stitchpath[260];
    int32_t currentclip;
    uint32_t ducked;
    uint32_t duck;              // percent taken off the master
    uint32_t boost;             // percent added to the speech volume
    uint32_t fadedown;          // library ticks
    uint32_t fadeup;
    uint32_t idletick;          // last library tick speech was heard
};
extern SpeechPlayer audspeech;

// The commentary's speech flag: set when a clip starts; the in-match
// panels serve speech while it is set and clear it.
extern uint32_t audspeechflag;
uint32_t AUD_speechflag();
void AUD_clearspeechflag();

// The competition context 0..5 of the match settings (5: no competition).
int AUD_competitioncontext();

void AUD_speechinit();
void AUD_speechfree();
void AUD_loadteamnames();
void AUD_loadplayernames();
int AUD_playevent(int event, int variant, int mode);
int AUD_playeventfor(int player, int team, int event, int variant, int mode);
int AUD_saynamealone(int player, int mode);
int AUD_eventsamples(int event);
void AUD_setspeechducking(int fadedown, int duck, int boost, int fadeup);
void AUD_speechservice();
void AUD_speechstop();
int AUD_speechidle();
void AUD_speechvolume();
// The loaded index image (the engine's info slot), null when none.
const void* AUD_speechindex();
