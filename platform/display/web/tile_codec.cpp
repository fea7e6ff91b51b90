// Tile encoding: RGBA conversion, raw or XOR payloads, fast deflate.
#include "tile_codec.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace qx::web {

void RgbaImage::Reset(int w, int h) {
    width = w;
    height = h;
    bytes.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    bytes.shrink_to_fit(); // a smaller screen gives the larger one's memory back
}

void RgbaImage::Read(const TileRect& r, std::vector<uint8_t>& out) const {
    out.resize(static_cast<size_t>(r.w) * static_cast<size_t>(r.h) * 4);
    for (int y = 0; y < r.h; ++y)
        memcpy(out.data() + static_cast<size_t>(y) * r.w * 4,
               bytes.data() + (static_cast<size_t>(r.y + y) * width + r.x) * 4,
               static_cast<size_t>(r.w) * 4);
}

void RgbaImage::Write(const TileRect& r, const uint8_t* rows) {
    for (int y = 0; y < r.h; ++y)
        memcpy(bytes.data() + (static_cast<size_t>(r.y + y) * width + r.x) * 4,
               rows + static_cast<size_t>(y) * r.w * 4, static_cast<size_t>(r.w) * 4);
}

void PixelsToRgba(const uint32_t* pixels, int count, uint8_t* out) {
    // 0x00RRGGBB to the bytes R, G, B, 255: one little-endian word 0xFFBBGGRR.
    for (int i = 0; i < count; ++i) {
        uint32_t p = pixels[i];
        uint32_t rgba = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
        memcpy(out + static_cast<size_t>(i) * 4, &rgba, 4);
    }
}

std::string Deflate(const uint8_t* data, size_t size) {
    uLongf bound = compressBound(static_cast<uLong>(size));
    std::string out(bound, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &bound, data, static_cast<uLong>(size),
                  1) != Z_OK)
        return {};
    out.resize(bound);
    return out;
}

bool Inflate(const std::string& stream, size_t size, std::vector<uint8_t>& out) {
    out.resize(size);
    uLongf got = static_cast<uLongf>(size);
    if (uncompress(out.data(), &got, reinterpret_cast<const Bytef*>(stream.data()),
                   static_cast<uLong>(stream.size())) != Z_OK)
        return false;
    return got == size;
}

namespace {

void Put16(std::string& s, int v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

} // namespace

void AppendTile(std::string& message, const std::vector<uint8_t>& now, RgbaImage& known,
                bool knownValid, const TileRect& r) {
    std::string payload = Deflate(now.data(), now.size());
    TileEncoding encoding = TileEncoding::Raw;
    if (knownValid) {
        std::vector<uint8_t> diff;
        known.Read(r, diff);
        for (size_t i = 0; i < diff.size(); ++i)
            diff[i] ^= now[i];
        std::string xored = Deflate(diff.data(), diff.size());
        if (xored.size() < payload.size()) {
            payload = std::move(xored);
            encoding = TileEncoding::Xor;
        }
    }
    known.Write(r, now.data());
    Put16(message, r.x);
    Put16(message, r.y);
    Put16(message, r.w);
    Put16(message, r.h);
    message.push_back(static_cast<char>(encoding));
    Put32(message, static_cast<uint32_t>(payload.size()));
    message += payload;
}

std::vector<TileRect> ChangedParts(const uint32_t* known, int knownStride, const uint32_t* now,
                                   int nowStride, int w, int h) {
    constexpr int kJoinGap = 8; // unchanged rows that may lie inside one band
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    std::vector<TileRect> parts;
    int bandTop = -1, bandBottom = -1, left = w, right = 0;
    auto close = [&] {
        if (bandTop >= 0)
            parts.push_back(TileRect{left, bandTop, right - left, bandBottom - bandTop});
        bandTop = -1;
        left = w;
        right = 0;
    };
    for (int y = 0; y < h; ++y) {
        const uint32_t* a = now + static_cast<ptrdiff_t>(y) * nowStride;
        const uint32_t* b = known + static_cast<ptrdiff_t>(y) * knownStride;
        if (memcmp(a, b, rowBytes) == 0)
            continue;
        if (bandTop >= 0 && y - bandBottom > kJoinGap)
            close();
        if (bandTop < 0)
            bandTop = y;
        bandBottom = y + 1;
        int l = 0, r = w;
        while (a[l] == b[l])
            ++l;
        while (a[r - 1] == b[r - 1])
            --r;
        left = std::min(left, l);
        right = std::max(right, r);
    }
    close();
    return parts;
}

std::string BeginTiles() {
    std::string m;
    m.push_back(static_cast<char>(kTilesTag));
    Put16(m, 0);
    return m;
}

void FinishTiles(std::string& message, int count) {
    message[1] = static_cast<char>(count & 0xFF);
    message[2] = static_cast<char>((count >> 8) & 0xFF);
}

} // namespace qx::web
