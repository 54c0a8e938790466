// A smaller AddressSanitizer quarantine for targets that free a lot an
// input: freed blocks still wait 32 MB of later frees (many inputs' worth)
// before reuse, so a stale pointer is caught as before, but the allocator
// stops taking fresh pages for every block while the default 256 MB fills,
// which was most of such a target's time in a one-minute run.
#pragma once

extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=32";
}
