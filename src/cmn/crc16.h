// The library CRC-16: reflected polynomial 0xA001, start value 0xFBB5, no
// final exclusive-or.  Packets, checked-file trailers and the save file
// use it.
#pragma once
#include <cstdint>

uint16_t crc16(const void* adr, int32_t count);
