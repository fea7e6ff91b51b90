// Decoding device-independent bitmaps (the in-memory and resource form of bitmaps) into
// 32-bit top-down pixels.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qx::gdi {

struct DecodedDib {
    int width = 0;
    int height = 0;
    bool bottomUp = true;         // how the rows were stored
    std::vector<uint32_t> pixels; // top-down, 0x00RRGGBB
};

// The parts of a DIB description that decoding needs.
struct DibFormat {
    int width = 0;
    int height = 0; // always positive
    bool bottomUp = true;
    int bitCount = 0;
    DWORD compression = BI_RGB;
    std::vector<uint32_t> palette; // 0x00RRGGBB
    DWORD masks[3] = {0, 0, 0};
    size_t headerBytes = 0; // header, masks and colour table: where a packed DIB's bits start
    size_t bitsBytes = 0;   // bytes the uncompressed rows take
};

// Reads a header (BITMAPCOREHEADER, BITMAPINFOHEADER or a later version) and its colour
// table from `info`, of which at most `available` bytes may be read. False for a truncated
// or unsupported description (depths 1, 4, 8, 16, 24, 32; BI_RGB, BI_BITFIELDS, BI_RLE8,
// BI_RLE4; sides up to 16384).
bool ParseDibFormat(const void* info, size_t available, DibFormat& format);

// Decodes `bitsSize` bytes of pixel data in `format`. False when the data is too short or a
// compressed stream is malformed.
bool DecodeDibBits(const DibFormat& format, const void* bits, size_t bitsSize, DecodedDib& out);

// A packed DIB (header, colour table, bits), as a bitmap resource holds it.
bool DecodePackedDib(const void* data, size_t size, DecodedDib& out);

} // namespace qx::gdi
