// DIB decoding with every length checked against the bytes actually there.
#include "dibdecoder.h"

#include "bitmap.h"

#include <cstring>

namespace qx::gdi {

namespace {

// Turns a DIB into 32-bit top-down pixels in two stages. The header stage settles size, depth,
// colour masks and palette, and finds where the pixel data of a packed DIB begins; the pixel stage
// relies on that checked description and tests only the length and structure of the data.
// Run-length streams are first expanded into palette indices, while other formats are read row by
// row. Numbers are copied out with memcpy because the input may be unaligned. Output fields may
// already be filled in when a stage answers false.
template <class T> T ReadAt(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Scales the bits of `value` under `mask` to 0..255.
unsigned channel(uint32_t value, uint32_t mask) {
    // Without this the search for the lowest set bit would not end.
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    uint32_t m = mask >> shift;
    uint32_t v = (value & mask) >> shift;
    // Scales with rounding: under mask 0x7C00 the maximum is 31, so 16 gives (4080 + 15) / 31 =
    // 132 and 31 gives 255. The product is 64-bit because a wide mask would overflow 32 bits.
    return m ? unsigned((uint64_t(v) * 255 + m / 2) / m) : 0;
}

uint32_t FromMasks(uint32_t value, const DWORD masks[3]) {
    return (channel(value, masks[0]) << 16) | (channel(value, masks[1]) << 8) |
           channel(value, masks[2]);
}

size_t RowBytes(int width, int bitCount) {
    // Rows are padded to 4 bytes: 5 pixels at 24 bits are 15 bytes and take 16.
    return ((size_t(width) * size_t(bitCount) + 31) / 32) * 4;
}

} // namespace

bool ParseDibFormat(const void* info, size_t available, DibFormat& f) {
    const auto* p = static_cast<const unsigned char*>(info);
    // The first 4 bytes hold the header size, which decides how the rest is read.
    if (!p || available < 4)
        return false;
    DWORD size = ReadAt<DWORD>(p);
    size_t entryBytes = 4;
    DWORD clrUsed = 0;
    if (size == sizeof(BITMAPCOREHEADER)) {
        if (available < size)
            return false;
        // Core headers have unsigned 16-bit sides, so there is no negative height to mark top-down
        // rows, and their palette entries take 3 bytes instead of 4.
        f.width = ReadAt<WORD>(p + 4);
        f.height = ReadAt<WORD>(p + 6);
        f.bottomUp = true;
        f.bitCount = ReadAt<WORD>(p + 10);
        f.compression = BI_RGB;
        entryBytes = 3;
    } else if (size >= sizeof(BITMAPINFOHEADER) && size <= 1024) {
        if (available < size)
            return false;
        BITMAPINFOHEADER h;
        // Later header versions begin with the same fields, so copying just this part serves them
        // too.
        std::memcpy(&h, p, sizeof h);
        // INT32_MIN is refused because negating it below would overflow.
        if (h.biHeight == INT32_MIN || h.biWidth <= 0 || h.biHeight == 0)
            return false;
        f.width = h.biWidth;
        f.bottomUp = h.biHeight > 0;
        f.height = f.bottomUp ? h.biHeight : -h.biHeight;
        f.bitCount = h.biBitCount;
        f.compression = h.biCompression;
        clrUsed = h.biClrUsed;
    } else {
        return false;
    }
    // Also catches zero sides from a core header. The limit keeps the later size products small:
    // 16384 by 16384 at 32 bits is 2^30 bytes.
    if (f.width <= 0 || f.height <= 0 || f.width > kMaxBitmapSide || f.height > kMaxBitmapSide)
        return false;
    switch (f.bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        return false;
    }
    // Each run-length form goes with one depth, and explicit masks only with 16 or 32 bits.
    bool rle = f.compression == BI_RLE8 || f.compression == BI_RLE4;
    if ((f.compression == BI_RLE8 && f.bitCount != 8) ||
        (f.compression == BI_RLE4 && f.bitCount != 4) ||
        (f.compression == BI_BITFIELDS && f.bitCount != 16 && f.bitCount != 32) ||
        (f.compression != BI_RGB && f.compression != BI_BITFIELDS && !rle))
        return false;
    // From here `offset` is the end of what has been accounted for; it moves only past bytes that
    // were checked against `available`.
    size_t offset = size;
    if (f.compression == BI_BITFIELDS) {
        // A version 1 header keeps the masks after it; later versions inside it.
        size_t at = size == sizeof(BITMAPINFOHEADER) ? size : sizeof(BITMAPINFOHEADER);
        if (available < at + 12)
            return false;
        for (int i = 0; i < 3; ++i)
            f.masks[i] = ReadAt<DWORD>(p + at + 4 * i);
        // Masks that follow the header push the colour table back, from byte 40 to 52.
        if (size == sizeof(BITMAPINFOHEADER))
            offset += 12;
    } else if (f.bitCount == 16) {
        // Without explicit masks, 16-bit pixels have 5 bits for each colour.
        f.masks[0] = 0x7C00, f.masks[1] = 0x03E0, f.masks[2] = 0x001F;
    } else if (f.bitCount == 32) {
        f.masks[0] = 0xFF0000, f.masks[1] = 0x00FF00, f.masks[2] = 0x0000FF;
    }
    if (f.bitCount <= 8) {
        // A count of 0 means a full table, and a larger count than the depth can index is cut to
        // that.
        size_t entries = clrUsed ? clrUsed : (size_t(1) << f.bitCount);
        if (entries > (size_t(1) << f.bitCount))
            entries = size_t(1) << f.bitCount;
        if (available < offset + entries * entryBytes)
            return false;
        // The palette gets its full size even when fewer entries are stored, so every index the
        // pixels can hold is valid. At 4 bits with 3 stored entries, the other 13 are black.
        f.palette.resize(size_t(1) << f.bitCount, 0);
        for (size_t i = 0; i < entries; ++i) {
            const unsigned char* e = p + offset + i * entryBytes;
            // Entries are stored blue, green, red.
            f.palette[i] = (uint32_t(e[2]) << 16) | (uint32_t(e[1]) << 8) | e[0];
        }
        offset += entries * entryBytes;
    } else if (clrUsed && size >= sizeof(BITMAPINFOHEADER)) {
        // An optional palette for palette devices follows; it is skipped.
        if (clrUsed > 256 || available < offset + clrUsed * 4)
            return false;
        offset += clrUsed * 4;
    }
    // An 8-bit DIB with a 40-byte header and a full table has its bits at 40 + 256 * 4 = 1064.
    f.headerBytes = offset;
    f.bitsBytes = RowBytes(f.width, f.bitCount) * size_t(f.height);
    return true;
}

namespace {

// Decodes run-length encoded rows (bottom-up in the stream order) into palette indices.
bool DecodeRle(const DibFormat& f, const unsigned char* s, size_t n, std::vector<uint8_t>& idx) {
    // Pixels that the stream skips, by a delta or an early end of line, keep index 0.
    idx.assign(size_t(f.width) * size_t(f.height), 0);
    bool four = f.compression == BI_RLE4;
    long x = 0, y = 0; // y counts stream rows
    auto put = [&](unsigned v) {
        // Pixels outside the image are dropped, but x still advances, so an overlong run cannot
        // write past its row.
        if (x < f.width && y < f.height)
            idx[size_t(y) * size_t(f.width) + size_t(x)] = uint8_t(v);
        ++x;
    };
    size_t i = 0;
    while (i + 1 < n) {
        unsigned count = s[i], value = s[i + 1];
        i += 2;
        if (count > 0) {
            // In the 4-bit form the two halves of the byte alternate, high first: count 3 with
            // value 0x12 gives 1, 2, 1.
            for (unsigned k = 0; k < count; ++k)
                put(four ? ((k & 1) ? (value & 0x0F) : (value >> 4)) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            return true;
        } else if (value == 2) { // delta
            if (i + 1 >= n)
                return false;
            // Both offsets are unsigned, so a delta moves only right and onward in the stream.
            x += s[i];
            y += s[i + 1];
            i += 2;
        } else { // absolute run of `value` pixels, padded to a word
            size_t bytes = four ? (value + 1) / 2 : value;
            // Only the pixel bytes must be present; the padding may be missing at the end of the
            // data.
            if (i + bytes > n)
                return false;
            for (unsigned k = 0; k < value; ++k)
                put(four ? ((k & 1) ? (s[i + k / 2] & 0x0F) : (s[i + k / 2] >> 4)) : s[i + k]);
            // Five 4-bit pixels take 3 bytes, and the position moves on by 4.
            i += (bytes + 1) & ~size_t(1);
        }
        // y may equal the height, since the last row can have an end of line before the
        // end-of-bitmap mark.
        if (y > f.height)
            return false;
    }
    return true; // a stream without its end marker ends where the data ends
}

} // namespace

bool DecodeDibBits(const DibFormat& f, const void* bits, size_t bitsSize, DecodedDib& out) {
    const auto* b = static_cast<const unsigned char*>(bits);
    if (!b)
        return false;
    out.width = f.width;
    out.height = f.height;
    out.bottomUp = f.bottomUp;
    out.pixels.assign(size_t(f.width) * size_t(f.height), 0);
    // Row r of the stream is image row (bottomUp ? height - 1 - r : r).
    auto target = [&](int r) {
        // In a bottom-up image of height 3, stream row 0 lands in image row 2.
        int y = f.bottomUp ? f.height - 1 - r : r;
        return out.pixels.data() + size_t(y) * size_t(f.width);
    };
    if (f.compression == BI_RLE8 || f.compression == BI_RLE4) {
        std::vector<uint8_t> idx;
        if (!DecodeRle(f, b, bitsSize, idx))
            return false;
        // The mask on the index works because the palette size is a power of two, 16 or 256 here.
        for (int r = 0; r < f.height; ++r) {
            uint32_t* row = target(r);
            for (int x = 0; x < f.width; ++x)
                row[x] = f.palette[idx[size_t(r) * size_t(f.width) + size_t(x)] &
                                   (f.palette.size() - 1)];
        }
        return true;
    }
    size_t stride = RowBytes(f.width, f.bitCount);
    // One check up front covers every read in the loop below, as each row stays within its stride.
    if (bitsSize < stride * size_t(f.height))
        return false;
    for (int r = 0; r < f.height; ++r) {
        const unsigned char* s = b + size_t(r) * stride;
        uint32_t* row = target(r);
        for (int x = 0; x < f.width; ++x) {
            switch (f.bitCount) {
            case 1:
                // The leftmost pixel is the top bit: x = 10 reads bit 5 of byte 1.
                row[x] = f.palette[(s[x >> 3] >> (7 - (x & 7))) & 1];
                break;
            case 4:
                // Even columns are in the high half of the byte.
                row[x] = f.palette[(s[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F];
                break;
            case 8:
                row[x] = f.palette[s[x]];
                break;
            case 16:
                row[x] = FromMasks(ReadAt<uint16_t>(s + 2 * x), f.masks);
                break;
            case 24:
                row[x] = (uint32_t(s[3 * x + 2]) << 16) | (uint32_t(s[3 * x + 1]) << 8) | s[3 * x];
                break;
            case 32:
                // Bits outside the three masks, such as the top byte under the default ones, are
                // ignored.
                row[x] = FromMasks(ReadAt<uint32_t>(s + 4 * x), f.masks);
                break;
            }
        }
    }
    return true;
}

bool DecodePackedDib(const void* data, size_t size, DecodedDib& out) {
    DibFormat f;
    if (!ParseDibFormat(data, size, f))
        return false;
    // The subtraction cannot wrap, because parsing succeeds only when the whole header and colour
    // table fit in `size`.
    return DecodeDibBits(f, static_cast<const unsigned char*>(data) + f.headerBytes,
                         size - f.headerBytes, out);
}

} // namespace qx::gdi
