// The modem line list: every telephony device that carries data-modem
// calls, up to 20, with its name.
#include "win/tapi.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "cmn/memstd.h"
#include "platform/telephony.h"
#include "win/abort.h"
#include "win/threads.h"

namespace {

struct MODEMLINE {
    uint32_t device;
    char* name;         // "tapiname"
};

std::mutex g_lock;
MODEMLINE* g_lines;     // "modemBuf"
int g_count = -1;       // -1: not listed yet
int32_t g_selected = -1;

// Time the telephony layer gets to settle after a listing.
constexpr uint32_t SETTLE_MS = 500;

void listlines()
{
    g_count = 0;
    uint32_t devices = 0;
    if (plat::tel_initialize(&devices) != 0)
        return;
    g_lines = (MODEMLINE*)reservememadr("modemBuf", (int32_t)(sizeof(MODEMLINE) * TAPI_MAXLINES), 0);
    if (g_lines)
        std::memset(g_lines, 0, sizeof(MODEMLINE) * TAPI_MAXLINES);
    for (uint32_t d = 0; g_lines && d < devices && g_count < TAPI_MAXLINES; ++d) {
        uint32_t version = 0;
        plat::TelDevCaps caps{};
        if (plat::tel_negotiate(d, plat::TEL_VERSION14, plat::TEL_VERSION14, &version) != 0 ||
            plat::tel_getdevcaps(d, version, &caps) != 0 || !(caps.mediamodes & plat::TEL_MEDIA_DATAMODEM))
            continue;
        caps.name[sizeof caps.name - 1] = 0;
        const size_t length = std::strlen(caps.name) + 1;
        auto* name = (char*)reservememadr("tapiname", (int32_t)length, 0);
        if (!name)
            break;
        std::memcpy(name, caps.name, length);
        g_lines[g_count++] = MODEMLINE{d, name};
    }
    threadsleep(SETTLE_MS);
    if (plat::tel_shutdown() != 0)
        logprintf(nullptr, 0, "lineShutdown failed\n");
}

int count()
{
    if (g_count < 0)
        listlines();
    return g_count;
}

} // namespace

int TAPI_linecount()
{
    std::lock_guard<std::mutex> l(g_lock);
    return count();
}

const char* TAPI_linename(int n)
{
    std::lock_guard<std::mutex> l(g_lock);
    return n >= 0 && n < count() ? g_lines[n].name : nullptr;
}

void TAPI_selectline(int n)
{
    std::lock_guard<std::mutex> l(g_lock);
    if (n < 0 || n >= count()) {
        ABORTPOS();
        fatalabort("invalid modem selected\n");
        return;
    }
    g_selected = (int32_t)g_lines[n].device;
}

int32_t TAPI_selecteddevice()
{
    std::lock_guard<std::mutex> l(g_lock);
    return g_selected;
}

void TAPI_forgetlines()
{
    std::lock_guard<std::mutex> l(g_lock);
    for (int i = 0; i < g_count; ++i)
        purgememadr(g_lines[i].name);
    if (g_lines)
        purgememadr(g_lines);
    g_lines = nullptr;
    g_count = -1;
    g_selected = -1;
}
