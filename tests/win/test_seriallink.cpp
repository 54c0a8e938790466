// Serial-cable packet connections between two processes over ptycable, in
// real pace (the attention sequence's guard times are wall-clock times).
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/process.h"
#include "ptyport.h"
#include "testutil.h"

namespace {

std::string bin(const char* name)
{
    return std::string(kesto_bin_dir) + "/" + name;
}

// A ptycable run that links its two ends into a temporary folder.
struct Cable {
    testutil::TempDir dir;
    std::string a = dir.path + "/a", b = dir.path + "/b";
    int pid = -1;
    explicit Cable(const std::vector<std::string>& faults)
    {
        std::vector<std::string> argv = {"ptycable", "--time", "100", "--link", a, b};
        argv.insert(argv.end(), faults.begin(), faults.end());
        if (!plat::process_start(bin("ptycable"), argv, &pid))
            pid = -1;
    }
    ~Cable()
    {
        if (pid > 0 && !plat::process_wait(pid, 0)) {
            kill(pid, SIGTERM);
            plat::process_wait(pid, 5000);
        }
    }
    bool ready()
    {
        return pid > 0 && linktest::eventually([&] { return testutil::exists(a) && testutil::exists(b); });
    }
};

// Starts serialpeer on the device; its id.
int peer(const std::string& device, const std::vector<std::string>& args)
{
    testutil::ScopedEnv com{"KESTO_COM1", device.c_str()};
    testutil::ScopedEnv pace{"KESTO_PACE", "real"};
    std::vector<std::string> argv = {"serialpeer"};
    argv.insert(argv.end(), args.begin(), args.end());
    int pid = -1;
    plat::process_start(bin("serialpeer"), argv, &pid);
    return pid;
}

int finish(int pid)
{
    int code = -1;
    if (pid > 0 && !plat::process_wait(pid, 90000, &code)) {
        kill(pid, SIGKILL);
        plat::process_wait(pid, 5000, &code);
    }
    return code;
}

TEST(SerialCableProcesses, AThousandPayloadsCrossANoisyCableWholeAndInOrder)
{
    Cable cable({"--seed", "7", "--corrupt", "0.001", "--drop", "0.0005", "--inject", "0.0005"});
    ASSERT_TRUE(cable.ready());
    int a = peer(cable.a, {"cable", "1000"});
    int b = peer(cable.b, {"cable", "1000"});
    EXPECT_EQ(finish(a), 0);
    EXPECT_EQ(finish(b), 0);
}

} // namespace
