// The statistics pages' portraits from a head bank and a kit file made of
// the input, composed for arbitrary appearance bytes, roles and kit sides
// and drawn through draw kind 7.
//
// Input: a 16-bit head bank length, 7 appearance bytes, a role byte, a kit
// side byte, then the head bank and the kit file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "Frontend/feobj.h"
#include "Frontend/fplayer.h"
#include "fuzzfront.h"
#include "fuzztemp.h"

namespace {

// The files go below a folder of this process, which is the current one.
const std::string& folder()
{
    static const std::string dir = [] {
        const std::string d = fuzztempdir("fuzz_fe_fplayer");
        if (d.empty())
            abort();
        std::filesystem::create_directories(d + "/artingame/fescreens/fsh/fplayer2d");
        if (chdir(d.c_str()) != 0)
            abort();
        return d;
    }();
    return dir;
}

void put(const char* name, const uint8_t* data, size_t size)
{
    const std::string path = folder() + "/artingame/fescreens/fsh/fplayer2d/" + name;
    if (!fuzzrewrite(path, data, size))
        abort();
}

FeObject* const object = new FeObject();

} // namespace

// The fuzzer's paths made absolute before the set-up changes folder.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzabsolutepaths(argc, argv);
    folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzfront(160, 140);
    if (size < 11)
        return 0;
    const size_t head = (size_t)(data[0] | data[1] << 8);
    const uint8_t* looks = data + 2;
    const uint8_t role = data[9], side = data[10];
    data += 11, size -= 11;
    const size_t headSize = head < size ? head : size;
    put("HEAD.fsh", data, headSize);
    put("0004.fsh", data + headSize, size - headSize);
    if (!FPLAYER_create(2))
        return 0;
    memcpy(&object->f.id, "TN00", 4);
    object->f.x = (uint16_t)(looks[0] % 100);
    object->f.y = (uint16_t)(looks[1] % 60);
    object->f.flip = (uint8_t)(side & 6);
    FPLAYER_bindObject(object, 0);
    TeamView team{};
    team.id = 4;
    team.isClub = (uint8_t)(role & 1);
    FPLAYER_setTeam(&team, 0);
    PlayerView player{};
    player.c1 = looks[0], player.c3 = looks[1], player.c4 = looks[2], player.c5 = looks[3];
    player.c6 = looks[4], player.c7 = looks[5];
    player.position = player.altPosition = (uint8_t)(role >> 1);
    FPLAYER_setPlayer(0, &player, side & 1);
    FPLAYER_setPlayer(1, &player, side & 1);
    FPLAYER_draw(object);
    FPLAYER_destroy();
    return 0;
}
