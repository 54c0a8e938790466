// Front-end objects, found by their four-character ids.  The object pool
// comes with the screens; until then nothing is found.
#pragma once
#include <cstdint>

struct FeObject;

// Four characters as the id word: "TE07" is FEOBJ_id("TE07").
constexpr uint32_t FEOBJ_id(const char (&s)[5])
{
    return (uint32_t)(uint8_t)s[0] | (uint32_t)(uint8_t)s[1] << 8 | (uint32_t)(uint8_t)s[2] << 16 |
           (uint32_t)(uint8_t)s[3] << 24;
}

// The object with that id in pool order; null for id 0, an empty pool, or
// no such object.
FeObject* FEOBJ_findObject(uint32_t id);
