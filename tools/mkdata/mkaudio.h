// The sound library's demonstration set, written to "data\audio\demo\":
// an instrument bank, a tune for it and a sung vowel, all synthesised.
#pragma once
#include <string>
#include <vector>

#include "sndbuild.h"

struct MkAudioFile {
    std::string path;   // below the output folder
    Bytes data;
};

std::vector<MkAudioFile> mkaudio_demo();
// The set's instrument bank alone ("instr.bnk").
Bytes mkaudio_instruments();

// The crowd's bank and file, and the music streams (which 1 or 2).
Bytes mkcrowd_bank();
Bytes mkcrowd_file();
Bytes mktunes_stream(int which);
// The music folder's tracks 1..3 ("data\\audio\\musc\\track01.asf" ..).
Bytes mktunes_track(int which);
constexpr int MUSICTRACKS = 3;

// The match crowd's files (in CRWDDIR) and the chants (in CHANTDIR: the
// chant tune and its banks, club banks for
// the database's team ids 1..CHANTCLUBS).
std::vector<MkAudioFile> mkcrowd_set();
std::vector<MkAudioFile> mkchant_set();

// What checks of the set rely on.
namespace mkaudio {
constexpr const char* DIR = "data/audio/demo";
// instr.bnk patches.
constexpr int WHISTLE = 0, KICK = 1, SWISH = 2, SPLIT = 3, PAD = 4, PADLOW = 5, TREMOLO = 6;
constexpr int DRUMKICK = 36, DRUMSNARE = 38, DRUMHAT = 42;
constexpr int PATCHES = 43;
// The whistle: its partials and root key (it sounds its first partial
// there, one period every 25 frames at 22050 Hz).
constexpr double WHISTLEHZ = 882.0;
constexpr int WHISTLEROOT = 81;
// tune.vzm: the intro, then a section looped three times, then the outro,
// in steps (ticks at tempo 100 %).
constexpr int TUNEINTRO = 140;
constexpr int TUNESECTION = 140;
constexpr int TUNEPLAYS = 3;
constexpr int TUNEOUTRO = 140;
// crowd.bnk: the five beds, murmur to roar, then the calls (cheer, ooh,
// boo, applause, roar).
constexpr int CROWDBEDS = 5, CROWDBED = 0;
constexpr int CROWDCALLS = 5, CROWDCHEER = 5;
// crowd.crd events.
enum {
    EVKICKOFF, EVSHOT, EVSAVE, EVFOUL, EVGOAL, EVNEARMISS, EVCORNER, EVFREEKICK,
    EVYELLOW, EVRED, EVPENALTY, EVOFFSIDE, EVSUBSTITUTE, EVHALFTIME, EVFULLTIME, EVTACKLE,
};
constexpr const char* CRWDDIR = "data/audio/crwd";
constexpr const char* CHANTDIR = "data/audio/chants";
constexpr int CHANTCLUBS = 16;
constexpr uint32_t CHANTBANKMAX = 122880;
// tune1.asf: ADPCM stereo at 22050 Hz; tune2.asf: 16-bit mono at 11025 Hz.
constexpr int TUNE1SECONDS = 25, TUNE2SECONDS = 20;
} // namespace mkaudio
