// Serial-cable and Hayes-modem packet connections between processes over
// ptycable and modemsim, in real pace (the attention sequence's guard
// times are wall-clock times that modemsim measures).  Over modemsim the
// peers' timers run on its line clock, which stands still while modemsim
// or the terminals are held: a modem's answer is waited for in time it had
// to come, however busy the machine.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "platform/thread.h"
#include "ptyport.h"
#include "testutil.h"

namespace {

std::string bin(const char* name)
{
    return std::string(kesto_bin_dir) + "/" + name;
}

// Ends a tool this test started, unless it ended on its own.
void stop(int pid)
{
    if (pid > 0 && !plat::process_wait(pid, 0)) {
        kill(pid, SIGTERM);
        plat::process_wait(pid, 5000);
    }
}

// What serialpeer runs over: the device (for the setting, port 0's
// unless told) and modemsim's line clock (none over a cable).
struct Line {
    std::string device;
    const char* setting = "KESTO_COM1";
    std::string clock;
};

// A ptycable run that links its two ends into a temporary folder.
struct Cable {
    testutil::TempDir dir;
    std::string a = dir.path + "/a", b = dir.path + "/b";
    int pid = -1;
    explicit Cable(const std::vector<std::string>& faults)
    {
        std::vector<std::string> argv = {"ptycable", "--time", "300", "--link", a, b};
        argv.insert(argv.end(), faults.begin(), faults.end());
        if (!plat::process_start(bin("ptycable"), argv, &pid))
            pid = -1;
    }
    ~Cable() { stop(pid); }
    // End 0 (a) or 1 (b) as port 0 sees it.
    Line end(int i) const { return {i ? b : a, "KESTO_COM1", ""}; }
    bool ready()
    {
        return pid > 0 && linktest::eventually([&] { return testutil::exists(a) && testutil::exists(b); }, 30000);
    }
};

// A modemsim run with its lines linked into a temporary folder by number,
// and its line clock there.
struct Exchange {
    testutil::TempDir dir;
    std::string clock = dir.path + "/clock";
    int pid = -1;
    std::vector<std::string> numbers;
    explicit Exchange(const std::vector<std::string>& lines)
    {
        std::vector<std::string> argv = {"modemsim", "--time", "300", "--link", dir.path, "--clock", clock};
        for (const std::string& line : lines) {
            argv.insert(argv.end(), {"--line", line});
            numbers.push_back(line.substr(0, line.find(',')));
        }
        if (!plat::process_start(bin("modemsim"), argv, &pid))
            pid = -1;
    }
    ~Exchange() { stop(pid); }
    std::string line(const std::string& number) const { return dir.path + "/" + number; }
    // The line as port 0 sees it, or, with a name, as the telephony
    // layer's only modem.
    Line modem(const std::string& number, const char* name = nullptr) const
    {
        if (name)
            return {std::string(name) + "=" + line(number), "KESTO_MODEMS", clock};
        return {line(number), "KESTO_COM1", clock};
    }
    bool ready()
    {
        return pid > 0 && linktest::eventually([&] {
                   for (const std::string& n : numbers)
                       if (!testutil::exists(line(n)))
                           return false;
                   return true;
               }, 30000);
    }
};

// Each serialpeer's own time limit (seconds), generous: a busy machine may
// run the modems' set-up waits late.  The test's wait for a peer's end and
// the tools' own time lie beyond it, so a slow run ends with the peer's
// code and output.
const char* const PEER_SECONDS = "120";
constexpr int PEER_WAIT_MS = 150000;

// Starts serialpeer on the line, its output and modem log into 'output';
// its id.  With 'ready', the file serialpeer makes once its open waits.
int peer(const Line& line, const std::vector<std::string>& args, const std::string& output,
         const std::string& ready = "")
{
    testutil::ScopedEnv com{line.setting, line.device.c_str()};
    testutil::ScopedEnv clock{"SERIALPEER_CLOCK", line.clock.empty() ? nullptr : line.clock.c_str()};
    testutil::ScopedEnv pace{"KESTO_PACE", "real"};
    testutil::ScopedEnv seconds{"SERIALPEER_SECONDS", PEER_SECONDS};
    testutil::ScopedEnv log{"SERIALPEER_MODEMLOG", "1"};
    testutil::ScopedEnv readyfile{"SERIALPEER_READY", ready.empty() ? nullptr : ready.c_str()};
    std::vector<std::string> argv = {"serialpeer"};
    argv.insert(argv.end(), args.begin(), args.end());
    int pid = -1;
    plat::process_start(bin("serialpeer"), argv, &pid, nullptr, output);
    return pid;
}

// The answering peer's open waits for the call (a minute at most: a busy
// machine may be slow to start it); else it is ended.
bool listening(int pid, const std::string& ready)
{
    if (pid > 0 && linktest::eventually([&] { return testutil::exists(ready); }, 60000))
        return true;
    stop(pid);
    return false;
}

int finish(int pid)
{
    int code = -1;
    if (pid > 0 && !plat::process_wait(pid, PEER_WAIT_MS, &code)) {
        kill(pid, SIGKILL);
        plat::process_wait(pid, 5000, &code);
    }
    return code;
}

// A peer's output for a failure message.
std::string said(const std::string& output)
{
    return "\n--- " + output + ":\n" + testutil::readfile(output);
}

TEST(SerialCableProcesses, AThousandPayloadsCrossANoisyCableWholeAndInOrder)
{
    Cable cable({"--seed", "7", "--corrupt", "0.001", "--drop", "0.0005", "--inject", "0.0005"});
    ASSERT_TRUE(cable.ready());
    const std::string aout = cable.dir.path + "/a.out", bout = cable.dir.path + "/b.out";
    int a = peer(cable.end(0), {"cable", "1000"}, aout);
    int b = peer(cable.end(1), {"cable", "1000"}, bout);
    EXPECT_EQ(finish(a), 0) << said(aout);
    EXPECT_EQ(finish(b), 0) << said(bout);
}

// A cable that stops carrying for three seconds, well inside the ten the
// ends' connections keep, while both ends send: their send windows fill,
// and once it carries again the bytes held both ways arrive at once, more
// than the receive rings take.  Nothing is lost and neither end gives up.
TEST(SerialCableProcesses, ACableHeldForSecondsLosesNothing)
{
    Cable cable({});
    ASSERT_TRUE(cable.ready());
    const std::string ready_a = cable.dir.path + "/opening_a", ready_b = cable.dir.path + "/opening_b";
    const std::string aout = cable.dir.path + "/a.out", bout = cable.dir.path + "/b.out";
    int a = peer(cable.end(0), {"cable", "500"}, aout, ready_a);
    int b = peer(cable.end(1), {"cable", "500"}, bout, ready_b);
    ASSERT_TRUE(listening(a, ready_a));
    ASSERT_TRUE(listening(b, ready_b));
    // Five hundred payloads take some ten seconds at 57600 bit/s: the hold
    // begins once both opens are under way.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    kill(cable.pid, SIGSTOP);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    kill(cable.pid, SIGCONT);
    EXPECT_EQ(finish(a), 0) << said(aout);
    EXPECT_EQ(finish(b), 0) << said(bout);
}

// Runs serialpeer on the line to its end with the modem log on; its output.
std::string peerrun(const Line& line, const std::vector<std::string>& args, int* code)
{
    testutil::ScopedEnv com{line.setting, line.device.c_str()};
    testutil::ScopedEnv clock{"SERIALPEER_CLOCK", line.clock.empty() ? nullptr : line.clock.c_str()};
    testutil::ScopedEnv pace{"KESTO_PACE", "real"};
    testutil::ScopedEnv seconds{"SERIALPEER_SECONDS", PEER_SECONDS};
    testutil::ScopedEnv log{"SERIALPEER_MODEMLOG", "1"};
    std::vector<std::string> argv = {"serialpeer"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<unsigned char> out;
    *code = -1;
    plat::process_capture(bin("serialpeer"), argv, &out, code);
    return std::string(out.begin(), out.end());
}

TEST(SerialCableProcesses, ACableOpenFailsWhereAModemAnswers)
{
    Exchange exchange({"100"});
    ASSERT_TRUE(exchange.ready());
    int code;
    std::string out = peerrun(exchange.modem("100"), {"cable", "10"}, &code);
    EXPECT_EQ(code, 2);
    EXPECT_NE(out.find("modem is attentive"), std::string::npos) << out;
    EXPECT_EQ(out.find("OpenPktConn"), std::string::npos) << out;
}

TEST(HayesProcesses, OneDialsTheOtherAndBothCarryPayloads)
{
    Exchange exchange({"100", "200,numeric"});
    ASSERT_TRUE(exchange.ready());
    // The answering side starts first, as its player would; the call is
    // dialled once its modem listens.
    const std::string ready = exchange.dir.path + "/answering";
    const std::string aout = exchange.dir.path + "/answer.out", dout = exchange.dir.path + "/dial.out";
    int answer = peer(exchange.modem("200"), {"hayes", "200"}, aout, ready);
    ASSERT_TRUE(listening(answer, ready)) << said(aout);
    EXPECT_EQ(finish(peer(exchange.modem("100"), {"hayes", "200", "200"}, dout)), 0) << said(dout);
    EXPECT_EQ(finish(answer), 0) << said(aout);
}

TEST(HayesProcesses, ABusyNumberFailsTheOpenAfterAFullReset)
{
    Exchange exchange({"100", "300,busy"});
    ASSERT_TRUE(exchange.ready());
    int code;
    std::string out = peerrun(exchange.modem("100"), {"hayes", "10", "300"}, &code);
    EXPECT_EQ(code, 2);
    size_t busy = out.find("matched to [BUSY]");
    EXPECT_NE(busy, std::string::npos) << out;
    EXPECT_NE(out.find("Modem command [ATZS7=60S11=55]", busy), std::string::npos) << out;
}

// Through the telephony layer: each process's only modem line is one of
// modemsim's (KESTO_MODEMS).
TEST(TapiProcesses, OneCallsTheOtherAnswersAndBothCarryPayloads)
{
    Exchange exchange({"100", "200"});
    ASSERT_TRUE(exchange.ready());
    const std::string ready = exchange.dir.path + "/answering", aout = exchange.dir.path + "/answer.out";
    int answer = peer(exchange.modem("200", "Two"), {"tapi", "200"}, aout, ready);
    ASSERT_TRUE(listening(answer, ready)) << said(aout);
    int code;
    std::string out = peerrun(exchange.modem("100", "One"), {"tapi", "200", "200"}, &code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("tapi state 9"), std::string::npos) << out;
    EXPECT_NE(out.find("LINE_CALLSTATE  param1: 256"), std::string::npos) << "connected" << out;
    EXPECT_NE(out.find("Hangup - lineDrop processed"), std::string::npos) << out;
    EXPECT_EQ(finish(answer), 0) << said(aout);
}

TEST(TapiProcesses, ABusyNumberEndsInStateTwelveWithoutAConnection)
{
    Exchange exchange({"100", "300,busy"});
    ASSERT_TRUE(exchange.ready());
    int code;
    std::string out = peerrun(exchange.modem("100", "One"), {"tapi", "10", "300"}, &code);
    EXPECT_EQ(code, 2);
    EXPECT_NE(out.find("tapi state 12"), std::string::npos) << out;
    EXPECT_EQ(out.find("OpenPktConn"), std::string::npos) << out;
}

} // namespace
