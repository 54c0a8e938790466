// Headless presentation: frame count, checksum of the last frame, and
// frames written as PNG files when KESTO_FRAME_DUMP=DIR[:N] asks for them.
#pragma once
#include <cstdint>
#include <string>

struct GsHeadless {
    uint64_t frames = 0;
    uint32_t checksum = 0;
    uint32_t dumped = 0;
    std::string dumpdir;     // empty: no dumps
    uint32_t every = 1;      // dump every Nth frame
};

// Reads KESTO_FRAME_DUMP ("DIR" or "DIR:N"); the folder is made when missing.
void gspres_configure(GsHeadless& h, const char* setting);

// CRC-32 (the PNG and zip polynomial), continued from 'crc'.
uint32_t gspres_crc32(uint32_t crc, const void* data, size_t n);

// Checksum of a 5-6-5 page: CRC-32 of its rows without the pitch padding.
uint32_t gspres_pagecrc(const uint16_t* pixels, int pitch, int width, int height);

// Writes a 5-6-5 page as an RGB PNG (through a temporary file and a rename).
bool gspres_writepng(const std::string& path, const uint16_t* pixels, int pitch, int width, int height);

// Counts the frame, keeps its checksum and writes it when due.
void gspres_present(GsHeadless& h, const uint16_t* pixels, int pitch, int width, int height);
