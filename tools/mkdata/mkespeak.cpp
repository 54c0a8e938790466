#include "mkespeak.h"

#ifdef KESTO_LIBESPEAK
#include <cerrno>
#include <mutex>

#include <espeak-ng/speak_lib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A server: our end of its socket and its process.
struct Server {
    int fd;
    pid_t pid;
};

std::mutex poolmutex;
std::vector<Server> idle;   // servers no thread is using
bool broken;                // a server failed: the command speaks from now on

bool sendall(int fd, const void* data, size_t n)
{
    const char* c = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t k = send(fd, c, n, MSG_NOSIGNAL);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0)
            return false;
        c += k;
        n -= size_t(k);
    }
    return true;
}

bool recvall(int fd, void* data, size_t n)
{
    char* c = static_cast<char*>(data);
    while (n > 0) {
        ssize_t k = recv(fd, c, n, 0);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0)
            return false;
        c += k;
        n -= size_t(k);
    }
    return true;
}

std::vector<int16_t>* heard;

int collect(short* wav, int n, espeak_EVENT*)
{
    if (wav && n > 0)
        heard->insert(heard->end(), wav, wav + n);
    return 0;
}

// The fresh copy: one text, the answer, gone.
[[noreturn]] void speakone(int fd, const std::string& text, int speed)
{
    std::vector<int16_t> pcm;
    heard = &pcm;
    espeak_SetParameter(espeakRATE, speed, 0);
    bool ok = espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8 | espeakENDPAUSE,
                           nullptr, nullptr) == EE_OK &&
              espeak_Synchronize() == EE_OK;
    int32_t count = ok ? int32_t(pcm.size()) : -1;
    bool sent = sendall(fd, &count, 4) && (count <= 0 || sendall(fd, pcm.data(), pcm.size() * 2));
    _exit(sent ? 0 : 1);
}

// The server: the voice loaded once, then a fork a request.  It leaves
// when mkdata closes its end, or when a copy dies half-way.
[[noreturn]] void serve(int fd)
{
    int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    bool ready = rate == 22050;
    if (ready) {
        // The command takes the voice the same way and speaks on whatever
        // the lookup answers for the variant, so its answer is not checked.
        espeak_SetVoiceByName("en-gb+m3");
        espeak_SetSynthCallback(collect);
        espeak_SetParameter(espeakPITCH, 40, 0);
        espeak_SetParameter(espeakVOLUME, 160, 0);
    }
    int32_t hello = ready ? 1 : 0;
    if (!sendall(fd, &hello, 4) || !ready)
        _exit(1);
    for (;;) {
        int32_t head[2];
        if (!recvall(fd, head, sizeof head) || head[1] < 0 || head[1] > 65536)
            _exit(0);
        std::string text(size_t(head[1]), '\0');
        if (!recvall(fd, text.data(), text.size()))
            _exit(0);
        pid_t copy = fork();
        if (copy == 0)
            speakone(fd, text, head[0]);
        int status = 0;
        while (copy > 0 && waitpid(copy, &status, 0) < 0 && errno == EINTR) {
        }
        if (copy < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            _exit(1);
    }
}

bool start(Server* s)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    pid_t pid = fork();
    if (pid == 0) {
        // Only its own end stays open, so other servers see mkdata's
        // ends close when it does.
        int fd = ends[1] == 3 ? 3 : dup2(ends[1], 3);
        if (fd != 3)
            _exit(1);
        close_range(4, ~0u, 0);
        serve(3);
    }
    close(ends[1]);
    int32_t hello = 0;
    if (pid < 0 || !recvall(ends[0], &hello, 4) || hello != 1) {
        close(ends[0]);
        if (pid > 0)
            waitpid(pid, nullptr, 0);
        return false;
    }
    *s = Server{ends[0], pid};
    return true;
}

void stop(const Server& s)
{
    close(s.fd);
    waitpid(s.pid, nullptr, 0);
}

// A server of our own for one request, started when none is free.
bool take(Server* s)
{
    std::lock_guard<std::mutex> lock(poolmutex);
    if (broken)
        return false;
    if (!idle.empty()) {
        *s = idle.back();
        idle.pop_back();
        return true;
    }
    broken = !start(s);
    return !broken;
}

void giveback(const Server& s)
{
    std::lock_guard<std::mutex> lock(poolmutex);
    idle.push_back(s);
}

} // namespace

void mkespeak_prepare(int servers)
{
    std::vector<Server> started;
    for (int i = 0; i < servers; ++i) {
        Server s;
        if (!take(&s))
            break;
        started.push_back(s);
    }
    for (const Server& s : started)
        giveback(s);
}

void mkespeak_stopall()
{
    std::lock_guard<std::mutex> lock(poolmutex);
    for (const Server& s : idle)
        stop(s);
    idle.clear();
}

bool mkespeak_available()
{
    mkespeak_prepare(1);
    std::lock_guard<std::mutex> lock(poolmutex);
    return !broken;
}

std::vector<int16_t> mkespeak_say(const std::string& text, int speed)
{
    Server s;
    if (text.size() > 65536 || !take(&s))
        return {};
    int32_t head[2] = {speed, int32_t(text.size())};
    int32_t count = -1;
    std::vector<int16_t> pcm;
    bool ok = sendall(s.fd, head, sizeof head) && sendall(s.fd, text.data(), text.size()) &&
              recvall(s.fd, &count, 4) && count >= 0;
    if (ok) {
        pcm.resize(size_t(count));
        ok = recvall(s.fd, pcm.data(), pcm.size() * 2);
    }
    if (!ok) {
        // The server is gone or out of step: the command takes over.
        stop(s);
        std::lock_guard<std::mutex> lock(poolmutex);
        broken = true;
        return {};
    }
    giveback(s);
    return pcm;
}

#else

void mkespeak_prepare(int) {}
void mkespeak_stopall() {}
bool mkespeak_available()
{
    return false;
}
std::vector<int16_t> mkespeak_say(const std::string&, int)
{
    return {};
}

#endif
