// The telephony stand-in's lines: parsed from KESTO_MODEMS at every
// initialisation, kept until the shutdown.
#include "platform/telephony.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace plat {

namespace {

struct TelLine {
    std::string name, device;
};

std::mutex g_lock;
std::vector<TelLine> g_lines;
bool g_initialised = false;

// "Name=/path;Name=/path": entries without '=' or with an empty part are
// skipped; names are cut to fit their field.
std::vector<TelLine> parselines(const char* text)
{
    std::vector<TelLine> out;
    std::string all = text ? text : "";
    size_t at = 0;
    while (at <= all.size() && out.size() < (size_t)TEL_MAXLINES) {
        size_t end = all.find(';', at);
        if (end == std::string::npos)
            end = all.size();
        std::string entry = all.substr(at, end - at);
        size_t eq = entry.find('=');
        if (eq != std::string::npos && eq > 0 && eq + 1 < entry.size())
            out.push_back({entry.substr(0, eq < (size_t)TEL_NAMEMAX - 1 ? eq : (size_t)TEL_NAMEMAX - 1),
                           entry.substr(eq + 1)});
        at = end + 1;
    }
    return out;
}

} // namespace

uint32_t tel_initialize(uint32_t* devices)
{
    std::lock_guard<std::mutex> l(g_lock);
    std::vector<TelLine> lines = parselines(std::getenv("KESTO_MODEMS"));
    if (lines.empty())
        return TEL_UNAVAILABLE;
    g_lines = lines;
    g_initialised = true;
    if (devices)
        *devices = (uint32_t)g_lines.size();
    return 0;
}

uint32_t tel_shutdown()
{
    std::lock_guard<std::mutex> l(g_lock);
    if (!g_initialised)
        return TEL_NOTINITIALISED;
    g_initialised = false;
    return 0;
}

uint32_t tel_negotiate(uint32_t device, uint32_t low, uint32_t high, uint32_t* version)
{
    std::lock_guard<std::mutex> l(g_lock);
    if (!g_initialised)
        return TEL_NOTINITIALISED;
    if (device >= g_lines.size())
        return TEL_BADDEVICEID;
    if (low > TEL_VERSION14 || high < TEL_VERSION14)
        return TEL_INCOMPATIBLEVERSION;
    if (version)
        *version = TEL_VERSION14;
    return 0;
}

uint32_t tel_getdevcaps(uint32_t device, uint32_t version, TelDevCaps* caps)
{
    std::lock_guard<std::mutex> l(g_lock);
    if (!g_initialised)
        return TEL_NOTINITIALISED;
    if (device >= g_lines.size())
        return TEL_BADDEVICEID;
    if (version != TEL_VERSION14)
        return TEL_INCOMPATIBLEVERSION;
    if (caps) {
        caps->mediamodes = TEL_MEDIA_DATAMODEM;
        std::snprintf(caps->name, sizeof caps->name, "%s", g_lines[device].name.c_str());
    }
    return 0;
}

const char* tel_linedevice(uint32_t device)
{
    std::lock_guard<std::mutex> l(g_lock);
    return device < g_lines.size() ? g_lines[device].device.c_str() : nullptr;
}

} // namespace plat
