// The match session: the fixed-step clock under the frame loop, the state
// other subsystems read, the running match hash, the runners and the frame
// loop.  The match engine is reached only through sessionengine
// (matchsvc.h).
#pragma once
#include <atomic>
#include <cstdint>

struct MatchSettings;

// Elapsed time is counted in 1/100000 of a step: 3000 a millisecond gives
// 30 steps a second.
constexpr uint64_t SESSION_UNITS_PER_MS = 3000;
constexpr uint64_t SESSION_UNITS_PER_STEP = 100000;
// Steps pending when a period's loop starts.
constexpr int32_t SESSION_ENTRY_STEPS = 2;
// One step: 2.0 simulation ticks and 2.0 clock ticks (16.16).
constexpr int32_t SESSION_STEP_TICKS = 0x20000;
// Steps the end countdown runs after the result is recorded.
constexpr int32_t SESSION_END_STEPS = 300;

enum : int32_t {
    FRAME_PLAY = 0,
    FRAME_REPLAYPANEL = 1,
    FRAME_DRAWONLY = 2,
    FRAME_AUTOREPLAY = 3,
    FRAME_FRONTEND = 4,
};

// The fixed-step clock.  The accumulator is 64-bit and the elapsed time an
// unsigned 32-bit difference, so neither a long stall nor the counter's
// wrap overflows or runs backwards; the remainder carries over.
struct SessionTiming {
    uint32_t lastms;
    uint64_t remainder;    // below one step, in step units
    float framerate;       // frames a second of the last frame
};
// At a period's start: returns the steps pending (2).
int32_t SESSION_timingbegin(SessionTiming* t, uint32_t nowms);
// After a drawn frame: the whole steps the elapsed time adds.
int32_t SESSION_timingframe(SessionTiming* t, uint32_t nowms);

// The session state other subsystems read.
struct SessionState {
    int32_t framestate;    // FRAME_*; the in-match front end saves, sets 4, restores
    int32_t period;        // current period (0 the first half)
    uint32_t framecounter; // simulation and replay steps
    int32_t remainder;     // the step accumulator's remainder, as readers scale it
    int32_t replaymode;    // 0 live, 2 playing, 3 under the replay panel
    int32_t replayposition;  // 16.16
    int32_t replayspan;      // 16.16
    int32_t inmatch;       // 1 for the length of a match, set by every runner
    int32_t quit;          // the session's quit flag
    int32_t endcountdown;
    int32_t inputacc;      // the timer tick's accumulator
    int32_t pausekey;      // 27 when a pause was seen this step
    int32_t replaysleft;   // automatic replay passes still to show
    int32_t highlightspan; // how far back an automatic replay starts
    int32_t replaystep;    // 16.16 frames an automatic replay step moves
    int32_t playtime[2];   // the replay's play time when it started
};
extern SessionState sessionstate;

inline int SESSION_inmatch() { return sessionstate.inmatch; }

// The 100 Hz timer's part: 30 input polls in every 100 ticks (at ticks 4,
// 7 and 10 of every 10).  poll is the input layer's poll; 1 when it ran.
int SESSION_tickinput(int (*poll)());
// The library timer's callback every runner adds for the match's length
// and removes on every way out: a linked game serves its own input
// (COMM_command 15), else the input layer is polled as above.
void SESSION_timertick();
// The front end's frame counter: one more each input poll of the timer
// tick, read on the game thread.
extern std::atomic<uint32_t> sessionfeframes;

// The running hash of a session, a hash of the match's course: every step
// that changed the match folds in the engine's state hash and the frame
// state.  A step that left the match as it was (the period over under the
// half-time or final page, a frozen match) folds nothing, so how long a
// page stands, which follows when its closing key is seen, never moves the
// hash.  Input is not folded: what the match reads of it shows in its
// state, and what it does not read (menu keys, the keys of a computer
// side) is seen at a drawn frame, not at a step.
struct SessionHash {
    uint64_t h;
    uint64_t last;   // the state hash last folded
    int folded;      // 1 once a step was folded
    int restarts;    // matches restarted from their end page: h is the last one's
};
void SESSION_hashbegin(SessionHash* hash);
// A match restarted from its end page: the hash begins again for it.
void SESSION_hashrestart(SessionHash* hash);
void SESSION_hashstep(SessionHash* hash, uint64_t statehash, int32_t framestate);
// The hash the frame loop folds its steps into.
extern SessionHash sessionhash;

// The seed of a match: KESTO_SEED or the time of day, 0 under packet
// capture or replay (the packet switches).
uint32_t SESSION_seed(int packetswitches, uint32_t clockseed);

// What a finished session prints: the score and the running hash.
struct SessionResult {
    int32_t score[2];
    uint64_t hash;
    int32_t restarts;   // above 0: a line before the two names the match
};

// A data file the session holds in memory.
struct SessionImage {
    const void* data;
    uint64_t size;
};
// The pitch reference point of a stadium (x, y, z); -1 (the command file
// names the teams) and any index outside 0..31 use (2364, 0, 0).
constexpr int SESSION_STADIUMS = 32;
void SESSION_stadiumrow(int32_t index, int32_t row[3]);

// A session that cannot go on (a required file or object missing): the
// text naming it is kept for the program's "Cannot run Kesto" message and
// the status is 3.
constexpr int SESSION_CANNOTRUN = 3;
int SESSION_fail(const char* format, const char* name);
const char* SESSION_failtext();

// What the session reads and drives outside the service tables: the
// clock, the data loader, the input layer and the driver's frame end.
// The program binds the game's (SETUP_runmatch), tests their own.
struct SessionIO {
    uint32_t (*nowms)();
    void (*advance)(uint32_t ms);          // null: the clock moves by itself
    uint32_t frametime;                    // ms a drawn frame advances it
    void* (*load)(const char* path, uint32_t* size);   // null when missing
    void (*unload)(void* block);
    uint32_t (*clockseed)();               // KESTO_SEED or the time of day
    int (*receiveinput)();                 // 0: a linked game's input has not come
    int (*findpause)();                    // 27 when a pad shows pause
    uint32_t (*getinput)(int slot);
    int (*keydown)(int scancode);          // the keyboard, DirectInput codes
    void (*driverstate)(int on);           // setstate(4, on) around the overlays
    void (*present)();                     // flushwindow and pageflip
    void (*systemtasks)();
    void (*addtimer)(void (*tick)());      // the library's 100 Hz timer
    void (*removetimer)(void (*tick)());
    int (*playmovie)(const char* name);
    int (*anykeydown)();                   // 1 while a key is held; null: no keyboard
    void (*flushkeys)();                   // drops the pending keys
};
extern SessionIO sessionio;

// The match's presentation objects, in creation order, and the banner.
struct GameFont;
struct MenuManager;
struct PopupManager;
struct PlayerBars;
struct ScreenWiper;
struct MatchWorld;
struct MatchBanner;
struct MatchData {
    GameFont* font;
    MenuManager* menus;
    PopupManager* popups;
    PlayerBars* playerbars;
    ScreenWiper* wiper;
    MatchWorld* world;
    MatchBanner* banner;
};
extern MatchData matchdata;

// Data the session holds between set-up and tear-down.
constexpr int SESSION_MAXSCENES = 140;
struct SessionData {
    SessionImage ai[3];
    SessionImage sctable;
    SessionImage scenes[SESSION_MAXSCENES];
    int32_t scenecount;
    uint32_t seedword;
    int32_t savedcamera[2];   // the front end's camera choice: (value >> 2, value & 3)
    int32_t sessionquit;      // 1 when the last match ended by quitting
};
extern SessionData sessiondata;

// Match option bits the session sets.
enum : uint32_t {
    MOPT_BOOKINGS = 0x1,
    MOPT_OFFSIDES = 0x2,
    MOPT_INJURIES = 0x4,
    MOPT_BOOKINGS2 = 0x8,
    MOPT_ALWAYS = 0x300,
    MOPT_AUTOREPLAYS = 0x400,
    MOPT_CUTSCENES = 0x800,
};

// The settings into the match settings.
void SESSION_setup();
// The seed of a start or restart and the engine's start and schedule.
void SESSION_startmatch();
// The command file's COMPETITION: and ROUND: (as the settings store them)
// made the fixture of a competition match: match type 5 and the family,
// cup, stage value and leg the end-of-match banner reads.  LEAGUE is a
// league match; EURO, WORLD_CLUB, WORLD_CHAMP and DREAM_TEAM are cups 2,
// 0, 1 and 3 at the round's stage (the final a single match, ROUND1 the
// first knock-out round, QUAL the preliminary).  0, changing nothing, for
// a competition not named (5) or a round out of range.
int SESSION_commandcompetition(uint32_t competition, uint32_t round, MatchSettings* m);
// The schedule kind of a match type.
int SESSION_schedulekind(int32_t matchtype);
// The match engine's set-up: its hooks, the three AI files, the stadium's
// reference point, the start, the popups and the cut scenes.  0, or 3 when
// a required file is missing (SESSION_failtext names it).
int SESSION_initai(int restart);
// The cut-scene table and scenes: freed and unregistered.
void SESSION_freescenes();
// The three AI files freed.
void SESSION_freeai();
// The presentation objects (any previous ones freed first), with their
// lines on standard output.  0, or 3 when one cannot be allocated.
int SESSION_createdata();
void SESSION_freedata();

// The runners: the front end's match and the command file's game.  The
// last frame-loop result (0, or 1 when the match was quit), or 3 when a
// required file or object is missing.
int SESSION_runfe();
int SESSION_rungame(int mode, int home, int away);
// The training runners: the front end's (the last frame-loop result) and
// the command file's (1, or 3 as above).
int SESSION_runfetraining();
int SESSION_runtraining(int mode, int home, int away, int penalties);
extern const char* const SESSION_COMPLETEMOVIE;

// One period of the frame loop: 0 the period (or match) ended, 1 quit, 2
// restart.  Draws as fast as the clock allows and steps 30 times a second.
int SESSION_frame(int period);
// The pause menu's dispatcher: 0 the end panel closed, 1 quit, 2 restart,
// 3 go on stepping, 4 draw only.
int SESSION_pausemenuaction(int* simruns, int* endpanelopen);
// The end-of-match banner, or null.
MatchBanner* SESSION_choosebanner();
// The kind of banner for a result (table below the function); -1 none.
int SESSION_bannerkind(int won, int humanside);
void SESSION_hookreplayevents();
void SESSION_unhookreplayevents();
void SESSION_replayevent(int event);
void SESSION_startreplay();
void SESSION_endreplay();
int SESSION_stepreplay(int32_t n);
int32_t SESSION_replayrate();

// Menu panels and the choices MENU_update returns.
enum : int {
    PANEL_NONE = -1,
    PANEL_PAUSE = 1,
    PANEL_STATS = 2,
    PANEL_STATSPAGE = 3,
    PANEL_FINAL = 4,
    PANEL_RESTARTQUIT = 5,
    PANEL_REPLAY = 6,
};
enum : int {
    CHOICE_NONE = -1,
    CHOICE_CLOSED = 1,
    CHOICE_RESTART = 2,
    CHOICE_QUIT = 3,
    CHOICE_REPLAY = 4,
    CHOICE_STATS = 5,
};
// The keyboard's Q key (DirectInput scan code).
constexpr int SESSION_QKEY = 0x10;
// Match flags: the period, the match has ended.
constexpr uint32_t SESSION_PERIODENDED = 0x20, SESSION_MATCHENDED = 0x10;

// The lines "result A-B" and "hash H".
void SESSION_printresult(const SessionResult& r);
