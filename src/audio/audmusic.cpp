/*
 * Plays music files from one folder over a sound stream with room for two requests. AUD_musicinit
 * reserves the memory, creates the stream and lists the files; the play, service, fade and volume
 * calls do nothing until it has set ready. AUD_musicplay queues the first file, and
 * AUD_musicservice, called regularly, fills the second request, refills either one when it is done
 * and ends a fade-out. They share audmusic, whose fade field decides which of these steps apply.
 */
#include "audio/audmusic.h"

#include <cstdio>
#include <cstring>

#include "audio/aevcomm.h"
#include "audio/aud.h"
#include "cmn/ticks.h"
#include "match/rnd.h"
#include "mix/playopts.h"
#include "mix/sndstrm.h"
#include "mix/sndsys.h"
#include "system/arena.h"
#include "system/gamefile.h"
#include "win/winfile.h"

// MUSIC_PLAYING is 0, so an idle state has to name MUSIC_STOPPED, and -1 marks the stream and both
// requests as absent because the tests accept 0 as valid.
MusicState audmusic = {0, -1, nullptr, nullptr, 0, {}, 0, {-1, -1}, {}, 0, MUSIC_STOPPED, 0, {}, {}};

namespace {

constexpr int32_t kRing = 262144;
constexpr uint32_t kTickRate = 100;

// The tracks in the folder, in the directory search's order (sorted
// without regard to case), at most ten; names too long are skipped.
int listtracks(MusicState& m)
{
    char pattern[FILE_PATHMAX];
    if (snprintf(pattern, sizeof pattern, "%s\\*.asf", m.folder) >= int(sizeof pattern))
        return 0;
    FINDREC rec{};
    int n = 0;
    for (int ok = filefindfirst(pattern, &rec); ok && n < MUSIC_TRACKS; ok = filefindnext(&rec)) {
        if (rec.attributes & 0x10 || strlen(rec.name) > MUSIC_NAMEMAX)
            continue;
        memcpy(m.tracks[n].name, rec.name, strlen(rec.name) + 1);
        ++n;
    }
    filefindclose(&rec);
    return n;
}

const char* nexttrack(MusicState& m)
{
    if (m.wanted[0])
        return m.wanted;
    uint32_t pick;
    // Picks that get this far walk the shuffled order: with count 3 they take order[0] and set
    // left to 2, then order[3 - 2] and order[3 - 1], and left is 0 again, which brings a new
    // shuffle.
    if (m.left <= 0) {
        for (int i = 0; i < m.count; ++i) {
            int j = rnd_show() % m.count;
            uint32_t t = m.order[i];
            m.order[i] = m.order[j];
            m.order[j] = t;
        }
        pick = m.order[0];
        m.left = m.count - 1;
    } else {
        pick = m.order[m.count - m.left];
        --m.left;
    }
    snprintf(m.wanted, sizeof m.wanted, "%s", m.tracks[pick].name);
    return m.wanted;
}

// Queues a track into request slot 0 (current) or 1 (next) at a level.
void queuetrack(int slot, int level)
{
    MusicState& m = audmusic;
    char path[FILE_PATHMAX];
    int32_t r = -1;
    if (snprintf(path, sizeof path, "%s\\%s", m.folder, nexttrack(m)) < int(sizeof path))
        r = SNDSTRM_queuefile(m.stream, 0, path, 0);
    m.request[slot] = r;
    if (r < 0)
        return;
    AEV_logcall("music track %s slot=%d level=%d snd=%u", m.wanted, slot, level, sndsys.ticks.load());
    SNDSTRM_vol(m.stream, AUD_scalevolume(AUDCAT_MUSIC, level));
    m.level = level;
    m.fade = MUSIC_PLAYING;
}

bool finished(int32_t request)
{
    MusicState& m = audmusic;
    // The query also overwrites m.status; a request whose status cannot be read counts as
    // unfinished.
    return SNDSTRM_requeststatus(request, m.status) >= 0 && m.status[0] == SNDSTRMREQ_DONE;
}

} // namespace

void AUD_musicinit()
{
    MusicState& m = audmusic;
    if (!audsetup.enabled || m.ready)
        return;
    m = MusicState{0, -1, nullptr, nullptr, 0, {}, 0, {-1, -1}, {}, 0, MUSIC_STOPPED, 0, {}, {}};
    if (snprintf(m.folder, sizeof m.folder, "%sdata\\audio\\musc", cddataprefix) >= int(sizeof m.folder))
        return;
    PLAYOPTS opts;
    SNDplaysetdef(&opts);
    int32_t size = SNDSTRM_calcmem(2, 30) + kRing;
    m.block = ARENA_reservememadr("muzik", size, 0);
    if (m.block)
        m.stream = SNDSTRM_create(&opts, 2, 30, m.block, size);
    if (m.stream >= 0) {
        SNDSTRM_setpriority(m.stream, 140, 40);
        SNDSTRM_setgreedylevel(m.stream, 102400);
        m.tracks = static_cast<MusicTrack*>(ARENA_reservememadr("musikelem", MUSIC_TRACKS * sizeof(MusicTrack), 0));
    }
    if (m.tracks)
        m.count = listtracks(m);
    // The count is 0 too when a reservation or the stream failed, so one AUD_musicfree undoes
    // whatever part had succeeded.
    if (m.count == 0) {
        AUD_musicfree();
        return;
    }
    for (int i = 0; i < m.count; ++i)
        m.order[i] = uint32_t(i);
    m.left = 0;
    m.ready = 1;
}

void AUD_musicfree()
{
    MusicState& m = audmusic;
    if (m.tracks)
        ARENA_purgememadr(m.tracks);
    if (m.stream >= 0) {
        // The stream lives in m.block, so it is stopped and destroyed before that block is purged.
        SNDSTRM_stop(m.stream);
        SNDSTRM_destroy(m.stream);
    }
    if (m.block)
        ARENA_purgememadr(m.block);
    m = MusicState{0, -1, nullptr, nullptr, 0, {}, 0, {-1, -1}, {}, 0, MUSIC_STOPPED, 0, {}, {}};
}

void AUD_musicservice()
{
    MusicState& m = audmusic;
    if (!m.ready || m.request[0] < 0 || m.stream < 0)
        return;
    if (m.fade == MUSIC_FADING) {
        // The signed difference keeps the test right when the tick counter wraps.
        if (int32_t(getticks() - m.fadeend) >= 0) {
            SNDSTRM_stop(m.stream);
            m.fade = MUSIC_STOPPED;
            m.request[0] = -1;
        }
        return;
    }
    if (m.fade != MUSIC_PLAYING)
        return;
    // Each request, when its track has ended, takes the track after the
    // other's: the two alternate, so one is always queued behind the other.
    if (finished(m.request[0]))
        queuetrack(0, m.level);
    if (m.request[1] < 0 || finished(m.request[1]))
        queuetrack(1, m.level);
}

void AUD_musicplay(int fade, int level, const char* name)
{
    MusicState& m = audmusic;
    if (!m.ready)
        return;
    snprintf(m.wanted, sizeof m.wanted, "%s", name ? name : "");
    if (m.fade == MUSIC_FADING) {
        // The stream is still running during a fade-out, so ramping the volume back up is enough;
        // the name given is used at the next queueing.
        m.fade = MUSIC_PLAYING;
    } else if (m.fade == MUSIC_STOPPED) {
        SNDSTRM_stop(m.stream);
        m.request[0] = m.request[1] = -1;
        // Queued at level 0 so that the SNDSTRM_autovol call below has silence to rise from.
        queuetrack(0, 0);
    }
    m.level = level;
    SNDSTRM_autovol(m.stream, fade, AUD_scalevolume(AUDCAT_MUSIC, level));
}

void AUD_musicfadeout(int ms)
{
    MusicState& m = audmusic;
    if (!m.ready || m.request[0] < 0)
        return;
    SNDSTRM_autovol(m.stream, ms, 0);
    AEV_logcall("music fade %d ms snd=%u", ms, sndsys.ticks.load());
    m.level = 0;
    m.fade = MUSIC_FADING;
    // At 100 ticks a second 700 ms is 70 ticks; half a second more, 50 ticks, lets the ramp end
    // before AUD_musicservice stops the stream, 120 ticks from now.
    m.fadeend = getticks() + kTickRate * uint32_t(ms < 0 ? 0 : ms) / 1000 + kTickRate / 2;
}

void AUD_musicvolume()
{
    MusicState& m = audmusic;
    if (m.ready)
        SNDSTRM_vol(m.stream, AUD_volume(AUDCAT_MUSIC));
}
