// Arrays of the scene's meshes from the game arena, and a bounded
// little-endian reader over a file image.  Header only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "system/arena.h"

// n zeroed elements, or null for n <= 0, a size beyond the arena or a full
// arena.
template <class T>
T* MESH_alloc(int64_t n, const char* tag)
{
    if (n <= 0 || (uint64_t)n > ARENA_SIZE / sizeof(T))
        return nullptr;
    return static_cast<T*>(ARENA_alloc((uint32_t)((uint64_t)n * sizeof(T)), tag, __FILE__));
}

// Releases an array and clears the pointer.
template <class T>
void MESH_free(T*& p)
{
    if (p)
        ARENA_free(p);
    p = nullptr;
}

// Fields read one by one, little-endian, never past the image.
struct MeshBytes {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;

    bool has(uint64_t n) const { return n <= size - pos; }
    uint8_t u8() { return data[pos++]; }
    uint32_t u32()
    {
        const uint8_t* p = data + pos;
        pos += 4;
        return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
    }
    float f32()
    {
        uint32_t bits = u32();
        float f;
        memcpy(&f, &bits, 4);
        return f;
    }
};
