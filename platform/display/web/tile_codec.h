// Tiles of the screen for the browser: areas of one colour as fills, the others deflated raw
// or as the difference from what the browser already shows, packed into one binary message
// per pass.
#pragma once

#include <cstddef>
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
    void Fill(const TileRect& r, uint32_t rgba);
};

// Converts a row of 0x00RRGGBB pixels to RGBA bytes.
void PixelsToRgba(const uint32_t* pixels, int count, uint8_t* out);

// How the payload of a tile is to be applied: deflated pixels, deflated XOR with what the
// browser shows, or one RGBA colour (4 bytes, not deflated) for the whole tile.
enum class TileEncoding : uint8_t { Raw = 0, Xor = 1, Fill = 2 };

// The side of the square cells an area is cut into.
constexpr int kTileCell = 64;

// Appends the tiles of screen area `r`, whose pixels are `pixels` (0x00RRGGBB, `r.w` a row),
// to `message` and answers how many. The area is cut into cells of kTileCell: cells of one
// colour go out as fills, runs of the other cells of a row of cells as one tile deflated with
// zlib at level 1. `known` (what the browser shows; null when not kept) is updated to the
// tiles as sent; with `xorKnown` a tile goes as the XOR with it when that deflates smaller.
// Tile layout, little-endian: u16 x, u16 y, u16 w, u16 h, u8 encoding, u32 payload length,
// payload.
int AppendTiles(std::string& message, const uint32_t* pixels, const TileRect& r, RgbaImage* known,
                bool xorKnown);

// The first byte of a binary message, and the message of tiles: tag, u16 tile count, tiles.
constexpr uint8_t kTilesTag = 1;
std::string BeginTiles();
void FinishTiles(std::string& message, int count);

// Deflates `data` with zlib at level 1 (a zlib stream, as the page's inflater expects).
std::string Deflate(const uint8_t* data, size_t size);
// Inflates a zlib stream of known size; false when it is not exactly that.
bool Inflate(const std::string& stream, size_t size, std::vector<uint8_t>& out);

} // namespace qx::web
