// Sounds: wave files checked against their size.  There is no sound output
// for the launcher here, so an accepted sound is kept as the current one
// and counts as finished at once.
#include <cstring>

#include "launcher/filesrc.h"
#include "launcher/ossvc.h"

namespace {

std::vector<std::uint8_t> g_sound;

std::uint32_t le32(const std::uint8_t* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

bool check_format(const std::uint8_t* p, std::uint32_t size, WaveInfo& w)
{
    if (size < 16)
        return false;
    w.format = le16(p);
    w.channels = le16(p + 2);
    w.rate = static_cast<int>(le32(p + 4) & 0x7FFFFFFF);
    int align = le16(p + 12);
    w.bits = le16(p + 14);
    if (w.channels < 1 || w.channels > 8 || w.rate == 0 || align == 0)
        return false;
    // PCM must agree with itself; compressed formats are the codecs' business.
    if (w.format == 1)
        return (w.bits == 8 || w.bits == 16) && align == w.channels * w.bits / 8;
    return true;
}

} // namespace

bool check_wave(const std::uint8_t* data, std::size_t size, WaveInfo* info)
{
    if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return false;
    std::uint64_t riff_end = 8 + static_cast<std::uint64_t>(le32(data + 4));
    if (riff_end > size)
        return false;   // truncated
    WaveInfo w;
    bool have_format = false;
    for (std::uint64_t at = 12; at + 8 <= riff_end;) {
        const std::uint8_t* chunk = data + at;
        std::uint64_t length = le32(chunk + 4);
        if (at + 8 + length > riff_end)
            return false;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            have_format = check_format(chunk + 8, static_cast<std::uint32_t>(length), w);
            if (!have_format)
                return false;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!have_format)
                return false;
            w.data_offset = static_cast<std::size_t>(at + 8);
            w.data_size = static_cast<std::size_t>(length);
            if (info)
                *info = w;
            return true;
        }
        at += 8 + length + (length & 1);
    }
    return false;
}

bool play_sound(const std::string& name, bool wait)
{
    (void)wait;   // nothing plays, so nothing is waited for
    g_sound.clear();
    g_sound.shrink_to_fit();
    if (name.empty())
        return false;
    LoadedFile f = load_named_file(name);
    if (f.data.empty() || !check_wave(f.data.data(), f.data.size()))
        return false;
    g_sound = std::move(f.data);
    return true;
}

std::size_t current_sound_size() { return g_sound.size(); }
