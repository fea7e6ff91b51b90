// Tiles of the screen for the browser: a rectangle's pixels deflated, raw or as the
// difference from what the browser already shows, packed into one binary message per pass.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qx::web {

struct TileRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// An RGBA image (4 bytes a pixel, alpha always 255) of a fixed size.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;

    void Reset(int w, int h);
    // The pixels of `r` (inside the image), row after row.
    void Read(const TileRect& r, std::vector<uint8_t>& out) const;
    void Write(const TileRect& r, const uint8_t* rows);
};

// Converts a row of 0x00RRGGBB pixels to RGBA bytes.
void PixelsToRgba(const uint32_t* pixels, int count, uint8_t* out);

// How the payload of a tile is to be applied.
enum class TileEncoding : uint8_t { Raw = 0, Xor = 1 };

// Appends tile `r`, whose pixels are `now` (RGBA rows), to `message`, deflated with zlib at
// level 1: raw, or the byte-wise XOR with `known` (what the browser shows) when `knownValid`
// and that deflates smaller. Afterwards `known` holds the tile as sent. Tile layout,
// little-endian: u16 x, u16 y, u16 w, u16 h, u8 encoding, u32 payload length, payload.
void AppendTile(std::string& message, const std::vector<uint8_t>& now, RgbaImage& known,
                bool knownValid, const TileRect& r);

// The parts of a `w` x `h` area where the pixels `now` differ from `known` (each with its
// stride in pixels), relative to the area: bands of changed rows (short unchanged gaps
// joined), each cut to its changed columns. A repaint that drew the same pixels again
// costs nothing on the wire.
std::vector<TileRect> ChangedParts(const uint32_t* known, int knownStride, const uint32_t* now,
                                   int nowStride, int w, int h);

// The first byte of a binary message, and the message of tiles: tag, u16 tile count, tiles.
constexpr uint8_t kTilesTag = 1;
std::string BeginTiles();
void FinishTiles(std::string& message, int count);

// Deflates `data` with zlib at level 1 (a zlib stream, as the page's inflater expects).
std::string Deflate(const uint8_t* data, size_t size);
// Inflates a zlib stream of known size; false when it is not exactly that.
bool Inflate(const std::string& stream, size_t size, std::vector<uint8_t>& out);

} // namespace qx::web
