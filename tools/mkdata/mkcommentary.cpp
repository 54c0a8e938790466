#include "mkcommentary.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <map>
#include <thread>

#include "audio/aevresult.h"
#include "mkaudio.h"
#include "mkdata.h"
#include "mkespeak.h"
#include "mkspeech.h"

namespace {

// Names are said briskly, as a commentator calls them: every player's
// clip is stored four times (his three forms and his stitched clip) and
// the teams' five, so at the lines' 175 words a minute the names alone
// took 22 of the set's 28 MB.
constexpr int NAMESPEED = 220;

// A clip that must stay below a size: spoken once more at the speed its
// first length asks for, then cut with a short fade as the last resort.
Bytes fitted(const MkVoice& voice, const std::string& text, size_t limit)
{
    std::vector<int16_t> pcm = mkspeech_say(voice, text, NAMESPEED);
    Bytes clip = mkspeech_clip(pcm, MKSPEECH_RATE);
    if (clip.size() < limit)
        return clip;
    int speed = int(double(NAMESPEED) * double(clip.size()) / double(limit) * 1.15) + 1;
    pcm = mkspeech_say(voice, text, speed > 450 ? 450 : speed);
    clip = mkspeech_clip(pcm, MKSPEECH_RATE);
    while (clip.size() >= limit && pcm.size() > 1000) {
        pcm.resize(pcm.size() * 9 / 10);
        for (size_t i = 0; i < 200 && i < pcm.size(); ++i)
            pcm[pcm.size() - 1 - i] = int16_t(pcm[pcm.size() - 1 - i] * int(i) / 200);
        clip = mkspeech_clip(pcm, MKSPEECH_RATE);
    }
    return clip;
}

// Jobs rendered in parallel, each result in its own place.
struct Job {
    std::string text;
    size_t limit;           // 0: none
    Bytes clip;
};

// Clips already spoken, kept between runs: the same text, voice and limit
// always give the same clip, so a run that finds one takes it as it is.
std::string cachename(const std::string& folder, const MkVoice& voice, const Job& j)
{
    uint64_t h = 1469598103934665603ull;
    std::string key = (voice.espeak.empty() ? "synthetic" : "espeak-ng") + std::string("\x1f") + j.text + "\x1f" +
                      std::to_string(j.limit) + "\x1f" + std::to_string(MKSPEECH_RATE) + "\x1fv3";
    if (j.limit)
        key += "\x1fspeed" + std::to_string(NAMESPEED);   // names: their own speed
    for (unsigned char c : key)
        h = (h ^ c) * 1099511628211ull;
    char name[32];
    snprintf(name, sizeof name, "/%016llx.clip", (unsigned long long)h);
    return folder + name;
}

bool cached(const std::string& path, Bytes* out)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    Bytes b(1 << 16);
    b.resize(fread(b.data(), 1, b.size(), f));
    fclose(f);
    // A whole clip ends with its end chunk.
    if (b.size() < 16 || memcmp(b.data() + b.size() - 8, "SCEl", 4) != 0)
        return false;
    *out = std::move(b);
    return true;
}

void keep(const std::string& path, const Bytes& clip)
{
    // A name of this process and thread, then renamed: runs side by side
    // never see a part-written clip.
    std::string tmp = path + "." + std::to_string(getpid()) + "." +
                      std::to_string(std::hash<std::thread::id>()(std::this_thread::get_id())) + ".tmp";
    FILE* f = fopen(tmp.c_str(), "wb");
    if (!f)
        return;
    bool ok = fwrite(clip.data(), 1, clip.size(), f) == clip.size();
    ok = fclose(f) == 0 && ok;
    if (!ok || rename(tmp.c_str(), path.c_str()) != 0)
        remove(tmp.c_str());
}

void render(const MkVoice& voice, std::vector<Job>& jobs, int threads, const std::string& cache)
{
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < jobs.size();) {
            Job& j = jobs[i];
            std::string path = cache.empty() ? "" : cachename(cache, voice, j);
            if (!path.empty() && cached(path, &j.clip))
                continue;
            j.clip = j.limit ? fitted(voice, j.text, j.limit)
                             : mkspeech_clip(mkspeech_say(voice, j.text, 170), MKSPEECH_RATE);
            if (!path.empty())
                keep(path, j.clip);
        }
    };
    // The speech servers fork: start them while this is the only thread.
    if (!voice.espeak.empty())
        mkespeak_prepare(threads);
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
    mkespeak_stopall();
}

// The team (database id) whose name a pre-match line is recorded with:
// its team lines and its home ground.  0 for every other line.
std::vector<uint32_t> lineowners()
{
    std::vector<uint32_t> owner(MKSPEECH_EVENTS, 0);
    auto own = [&](int event, uint32_t team) {
        if (event >= 0 && event < MKSPEECH_EVENTS)
            owner[size_t(event)] = team;
    };
    for (uint32_t t = 0; t < 20; ++t)
        for (int b = 0; b < 2; ++b) {
            own(AEV_teamlines[t].first[b], t + 1);
            own(AEV_teamlines[t].second[b], t + 1);
        }
    for (uint32_t t = 0; t < 113; ++t)
        own(AEV_homegrounds[t], t + 1);
    return owner;
}

// A text with its "{...}" put as the team's name, or as written when the
// line has no team.
std::string withname(const std::string& text, const std::string& name)
{
    size_t open = text.find('{'), close = text.find('}');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return text;
    std::string inside = text.substr(open + 1, close - open - 1);
    return text.substr(0, open) + (name.empty() ? inside : name) + text.substr(close + 1);
}

} // namespace

std::vector<std::string> mkspeech_variants(const MkSpeechLine& line)
{
    std::vector<std::string> v;
    std::string s = line.texts;
    for (size_t at = 0;;) {
        size_t bar = s.find(" | ", at);
        v.push_back(s.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
        if (bar == std::string::npos)
            return v;
        at = bar + 3;
    }
}

std::vector<MkSpeechFile> mkspeech_set(const MkVoice& voice, int threads, const std::string& cache)
{
    // Every distinct text is spoken once; lines that share a text share
    // its clip.
    std::vector<Job> jobs;
    std::map<std::string, size_t> known;
    auto job = [&](const std::string& text, size_t limit) {
        std::string key = text + '\x01' + std::to_string(limit);
        auto it = known.find(key);
        if (it != known.end())
            return it->second;
        jobs.push_back(Job{text, limit, {}});
        return known[key] = jobs.size() - 1;
    };
    std::vector<MkSpokenName> teams = mkfcdb_teamnames(), players = mkfcdb_playernames();
    std::vector<uint32_t> owners = lineowners();
    auto teamname = [&](uint32_t id) {
        for (const MkSpokenName& t : teams)
            if (id && t.id == id)
                return t.name;
        return std::string();
    };
    std::vector<size_t> lineclips;
    std::vector<uint16_t> index;
    std::vector<uint8_t> kinds;
    for (int e = 0; e < MKSPEECH_EVENTS; ++e) {
        index.push_back(uint16_t(lineclips.size()));
        for (const std::string& t : mkspeech_variants(mkspeech_lines[e])) {
            lineclips.push_back(job(withname(t, teamname(owners[size_t(e)])), 0));
            kinds.push_back(mkspeech_lines[e].kind);
        }
    }
    index.push_back(uint16_t(lineclips.size()));   // the end of the last event

    // Teams: two forms, two later-season forms, a short form.
    auto teamforms = [](const MkSpokenName& t, bool friendly) {
        std::string later = friendly ? t.name : "in-form " + t.name;
        return std::vector<std::string>{t.name, "and " + t.name, later, "and " + later, t.other};
    };
    std::vector<size_t> teamclips[2];
    for (int f = 0; f < 2; ++f)
        for (const MkSpokenName& t : teams)
            for (const std::string& form : teamforms(t, f == 1))
                teamclips[f].push_back(job(form, MKSPEECH_TEAMCLIP));
    // Players: the surname (also his stitched clip), called out, and with
    // his initial.
    std::vector<size_t> playerclips;
    for (const MkSpokenName& p : players) {
        size_t j = job(p.name, MKSPEECH_PLAYERCLIP);
        playerclips.insert(playerclips.end(), {j, j, j});
    }
    render(voice, jobs, threads, cache);

    std::vector<MkSpeechFile> files;
    auto stream = [&](const std::vector<size_t>& clips) {
        std::vector<Bytes> c;
        for (size_t j : clips)
            c.push_back(jobs[j].clip);
        return mkspeech_stream(c);
    };
    // "Newspeech.str" holds each distinct line once.
    {
        std::vector<size_t> unique;
        std::map<size_t, uint32_t> place;
        for (size_t j : lineclips)
            if (!place.count(j)) {
                place[j] = uint32_t(unique.size());
                unique.push_back(j);
            }
        MkSpeechStream s = stream(unique);
        std::vector<uint32_t> offsets;
        for (size_t j : lineclips)
            offsets.push_back(s.offsets[place[j]]);
        files.push_back({"Newspeech.inf", mkspeech_index(index, offsets, kinds)});
        files.push_back({"Newspeech.str", s.str});
    }
    std::vector<uint32_t> teamids, playerids;
    for (const MkSpokenName& t : teams)
        teamids.push_back(t.id);
    for (const MkSpokenName& p : players)
        playerids.push_back(p.id);
    const char* teamfile[2] = {"teams", "FriendlyTeams"};
    for (int f = 0; f < 2; ++f) {
        MkSpeechStream s = stream(teamclips[f]);
        files.push_back({std::string(teamfile[f]) + ".off", mkspeech_names(teamids, 5, s.offsets)});
        files.push_back({std::string(teamfile[f]) + ".str", s.str});
    }
    MkSpeechStream ps = stream(playerclips);
    files.push_back({"players.off", mkspeech_names(playerids, 3, ps.offsets)});
    files.push_back({"players.str", ps.str});
    std::vector<size_t> stitched;
    for (size_t i = 0; i < players.size(); ++i)
        stitched.push_back(playerclips[3 * i]);
    MkSpeechStream ss = stream(stitched);
    ss.offsets.pop_back();
    files.push_back({"stitched.off", mkspeech_stitched(playerids, ss.offsets)});
    files.push_back({"stitched.str", ss.str});
    return files;
}

bool mkcommentary(const std::string& dir)
{
    auto t0 = std::chrono::steady_clock::now();
    MkVoice voice = mkspeech_voice();
    if (voice.espeak.empty())
        printf("mkdata: espeak-ng is not installed; the commentary uses a synthetic voice\n");
    // espeak-ng runs on up to four threads (KESTO_SPEECH_THREADS to choose).
    unsigned cores = std::thread::hardware_concurrency();
    int threads = cores >= 2 ? int(cores > 4 ? 4 : cores) : 1;
    if (const char* t = getenv("KESTO_SPEECH_THREADS"))
        threads = atoi(t) >= 1 && atoi(t) <= 64 ? atoi(t) : threads;
    size_t bytes = 0;
    // Clips are kept for the next run in the user's cache folder (or where
    // KESTO_SPEECH_CACHE says; "off" keeps none).  Runs side by side take
    // turns, so one speaks and the others find its clips.
    std::error_code ec;
    const char* env = getenv("KESTO_SPEECH_CACHE");
    const char* xdg = getenv("XDG_CACHE_HOME");
    const char* home = getenv("HOME");
    std::string cache = env ? env : xdg && *xdg ? std::string(xdg) + "/kesto/speech"
                              : home && *home ? std::string(home) + "/.cache/kesto/speech"
                                              : dir + "/../.speechcache";
    int lock = -1;
    if (cache == "off") {
        cache.clear();
    } else {
        std::filesystem::create_directories(cache, ec);
        lock = open((cache + "/lock").c_str(), O_RDWR | O_CREAT, 0644);
        if (lock >= 0)
            flock(lock, LOCK_EX);
    }
    std::vector<MkSpeechFile> files = mkspeech_set(voice, threads, cache);
    if (lock >= 0)
        close(lock);   // releases the lock
    for (const MkSpeechFile& f : files) {
        bytes += f.data.size();
        if (!mkdata_write(dir + "/data/audio/speech/" + f.name, f.data))
            return false;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    printf("mkdata: speech set %zu bytes in %.1f s on %d threads\n", bytes, seconds, threads);
    return true;
}

bool mkmusic(const std::string& dir)
{
    for (int t = 1; t <= MUSICTRACKS; ++t) {
        char name[64];
        snprintf(name, sizeof name, "/data/audio/musc/track%02d.asf", t);
        if (!mkdata_write(dir + name, mktunes_track(t)))
            return false;
    }
    return true;
}
