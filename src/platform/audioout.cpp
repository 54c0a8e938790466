// Sound output: the sink choice, the null sink and the WAV file.
#include "platform/audioout.h"

#include "platform/audioout_sdl.h"
#include "platform/backend.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace plat {

// Routes 16-bit frames to a WAV file, the SDL device or nowhere, as KESTO_AUDIO chose when
// audio_open ran. The record it returns holds the sink with its file or device, and audio_write
// and audio_queued branch on that sink. A WAV file first gets a header with a length of zero;
// audio_close writes the header again with the byte count that audio_write added up, then renames
// the file and frees the record.
struct AudioOut {
    AudioSink sink = AUDIO_NULL;
    int channels = 2;
    int rate = 22050;
    FILE* wav = nullptr;
    std::string path, temp;
    uint64_t wavbytes = 0;
    uint32_t dev = 0;
};

namespace {

// Low byte first on any machine, as WAV needs: put32 of 0x12345678 stores 78 56 34 12.
void put16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
void put32(uint8_t* p, uint32_t v) { put16(p, v & 0xFFFF); put16(p + 2, v >> 16); }

bool wavheader(FILE* f, int channels, int rate, uint32_t databytes)
{
    uint8_t h[44];
    memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 1000 bytes of sound give 1036, in a file of
    // 1044.
    put32(h + 4, 36 + databytes);
    memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);
    put16(h + 22, uint32_t(channels));
    put32(h + 24, uint32_t(rate));
    put32(h + 28, uint32_t(rate * channels * 2));
    put16(h + 32, uint32_t(channels * 2));
    put16(h + 34, 16);
    memcpy(h + 36, "data", 4);
    put32(h + 40, databytes);
    return fwrite(h, 1, sizeof h, f) == sizeof h;
}

std::string chosensink()
{
    const char* chosen = getenv("KESTO_AUDIO");
    // Unset: real sound where SDL is built in and there is a display.
    if (!chosen && sdlbuiltin() && (getenv("DISPLAY") || getenv("WAYLAND_DISPLAY")))
        return "sdl";
    return chosen ? chosen : "null";
}

} // namespace

AudioOut* audio_open(int channels, int rate)
{
    if (channels < 1 || channels > 8 || rate <= 0)
        return nullptr;
    auto* a = new AudioOut;
    a->channels = channels;
    a->rate = rate;
    std::string s = chosensink();
    // A bare "wav:" names no file and ends up at the null sink.
    if (s.rfind("wav:", 0) == 0 && s.size() > 4) {
        a->path = s.substr(4);
        // Written beside its final name and renamed at the close, so a
        // crash never leaves a half-written file under that name.
        a->temp = a->path + ".tmp";
        a->wav = fopen(a->temp.c_str(), "wb");
        if (!a->wav || !wavheader(a->wav, channels, rate, 0)) {
            if (a->wav) {
                fclose(a->wav);
                remove(a->temp.c_str());
            }
            delete a;
            return nullptr;
        }
        a->sink = AUDIO_WAV;
    } else if (s == "sdl") {
        a->dev = sdlaudio_open(channels, rate);
        if (a->dev)
            a->sink = AUDIO_SDL;
    }
    return a;
}

// Has to make the same tests as audio_open. It opens nothing, so it can answer AUDIO_SDL where
// audio_open then falls back to the null sink.
AudioSink audio_chosensink()
{
    std::string s = chosensink();
    if (s.rfind("wav:", 0) == 0 && s.size() > 4)
        return AUDIO_WAV;
    return s == "sdl" ? AUDIO_SDL : AUDIO_NULL;
}

AudioSink audio_sink(const AudioOut* a)
{
    return a ? a->sink : AUDIO_NULL;
}

int64_t audio_queued(const AudioOut* a)
{
    if (!a || a->sink != AUDIO_SDL)
        return -1;
    // Bytes to frames: 4096 queued bytes in stereo are 4096 / 4 = 1024 frames.
    return int64_t(sdlaudio_queuedbytes(a->dev)) / (a->channels * 2);
}

void audio_write(AudioOut* a, const int16_t* samples, int frames)
{
    if (!a || frames <= 0)
        return;
    size_t bytes = size_t(frames) * a->channels * 2;
    if (a->sink == AUDIO_WAV) {
        fwrite(samples, 1, bytes, a->wav);
        a->wavbytes += bytes;
    } else if (a->sink == AUDIO_SDL) {
        sdlaudio_queue(a->dev, samples, uint32_t(bytes));
    }
}

bool audio_close(AudioOut* a)
{
    if (!a)
        return true;
    bool ok = true;
    if (a->wav) {
        ok = fseek(a->wav, 0, SEEK_SET) == 0 && wavheader(a->wav, a->channels, a->rate, uint32_t(a->wavbytes));
        // The call stands before ok so that it runs even after an earlier failure; the same holds
        // for fclose, which has to come before the rename or removal.
        ok = fflush(a->wav) == 0 && ok;
        ok = fclose(a->wav) == 0 && ok;
        if (ok)
            ok = rename(a->temp.c_str(), a->path.c_str()) == 0;
        if (!ok)
            remove(a->temp.c_str());
    }
    if (a->dev)
        sdlaudio_close(a->dev);
    delete a;
    return ok;
}

} // namespace plat
