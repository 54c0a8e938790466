// The address book "save\addr.bk" from arbitrary files: the input is the
// file (712 bytes or any other size; with the first bytes' check made
// right when the first input byte is odd, so the loaded path is reached
// too), then the book is paged by deltas taken from the input, every
// entry's number is offered for dialling, and the book is saved and read
// back.  Every text ends within its field, the first entry shown stays in
// 0..12, a number offered for dialling is non-empty and free of control
// characters, and the saved file is 712 bytes that read back the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Frontend/feaddr.h"
#include "fuzztemp.h"
#include "platform/hostfs.h"

namespace {

// A folder of its own, removed when the process ends (it was left in /tmp
// by every run).
bool start()
{
    const std::string folder = fuzztempdir("kesto-fuzz-addrbook");
    return !folder.empty() && plat::host_setcurdir(folder);
}

template <size_t N>
void terminated(const char (&text)[N])
{
    if (!memchr(text, 0, N))
        __builtin_trap();
}

void check(const AddressBook& b)
{
    for (int i = 0; i < FE_BOOK_ENTRIES; i++) {
        terminated(b.name[i]);
        terminated(b.dial[i]);
    }
    terminated(b.machine);
    terminated(b.match);
    if (FE_bookFirst() < 0 || FE_bookFirst() > FE_BOOK_LASTFIRST)
        __builtin_trap();
}

bool ready = false;

} // namespace

// The fuzzer's paths made absolute before the target changes folder: the
// corpus is read input by input as it runs, and a relative folder read
// from the target's own found nothing.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzabsolutepaths(argc, argv);
    ready = start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!ready || size > 4096)
        return 0;
    std::string file((const char*)data, size);
    if (size >= sizeof(AddressBook) && (data[0] & 1)) {
        const uint16_t c = FE_tableCheck(file.data() + 4, sizeof(AddressBook) - 4);
        file[0] = (char)(c & 0xFF), file[1] = (char)(c >> 8), file[2] = file[3] = 0;
    }
    plat::host_makefolder("save");
    plat::host_writefile("save/addr.bk", file, 0644, false);
    FE_resetLinkGlobals();
    FE_loadAddressBook();
    AddressBook* b = FE_addressBook();
    check(*b);
    // Paging: the deltas are the bytes past the book, as signed steps.
    for (size_t i = sizeof(AddressBook); i < size && i < sizeof(AddressBook) + 64; i++) {
        FE_scrollBook((int8_t)data[i] % 20);
        check(*b);
    }
    for (int i = -1; i <= FE_BOOK_ENTRIES; i++)
        if (const char* n = FE_bookDialString(i)) {
            if (!*n || strnlen(n, 20) >= 20)
                __builtin_trap();
            for (const char* c = n; *c; c++)
                if ((uint8_t)*c < 32 || *c == 127)
                    __builtin_trap();
        }
    const AddressBook kept = *b;
    FE_saveAddressBook();
    std::string saved;
    if (!plat::host_readfile("save/addr.bk", saved) || saved.size() != sizeof(AddressBook))
        __builtin_trap();
    FE_loadAddressBook();
    // Read back: the same texts (the first entry shown starts at 0 again).
    if (memcmp(b->dial, kept.dial, sizeof kept.dial) != 0 || memcmp(b->name, kept.name, sizeof kept.name) != 0 ||
        strcmp(b->machine, kept.machine) != 0 || strcmp(b->match, kept.match) != 0)
        __builtin_trap();
    return 0;
}
