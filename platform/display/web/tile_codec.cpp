// Tile encoding: RGBA conversion, fills, raw or XOR payloads, fast deflate.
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

// Packs the rows into `out` without gaps, while the image steps a full `width` between them. In an
// image 100 wide, a rectangle at x 3, y 2 starts at byte (2 * 100 + 3) * 4 = 812. Nothing is
// clipped, so `r` must lie inside the image.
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

void RgbaImage::Fill(const TileRect& r, uint32_t rgba) {
    for (int y = 0; y < r.h; ++y) {
        uint8_t* row = bytes.data() + (static_cast<size_t>(r.y + y) * width + r.x) * 4;
        for (int x = 0; x < r.w; ++x)
            memcpy(row + static_cast<size_t>(x) * 4, &rgba, 4);
    }
}

namespace {

// 0x00RRGGBB to the bytes R, G, B, 255: one little-endian word 0xFFBBGGRR.
inline uint32_t ToRgba(uint32_t p) {
    // 0x00112233 becomes 0xFF332211, which lies in memory as 11 22 33 FF. The top byte of the
    // input is dropped.
    return 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
}

// One zlib stream for the thread, reset for each payload: a stream's set-up costs more than
// deflating a small tile.
class Deflater {
public:
    Deflater() { m_ok = deflateInit(&m_z, 1) == Z_OK; }
    ~Deflater() {
        if (m_ok)
            deflateEnd(&m_z);
    }
    // zlib's internal state points back at its z_stream, and a copy would also end the same stream
    // twice.
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Appends the zlib stream of `data` to `out`; false (and `out` as it was) on failure.
    bool Append(const uint8_t* data, size_t size, std::string& out) {
        // The reset keeps the stream's memory and level but sets total_out back to zero, which the
        // final resize counts on.
        if (!m_ok || deflateReset(&m_z) != Z_OK)
            return false;
        const size_t at = out.size();
        // deflateBound is the worst case for this size, so one deflate call with Z_FINISH can
        // complete the stream. The output pointer is taken only after this resize, which may move
        // the string's buffer.
        out.resize(at + deflateBound(&m_z, static_cast<uLong>(size)));
        m_z.next_in = const_cast<Bytef*>(data);
        m_z.avail_in = static_cast<uInt>(size);
        m_z.next_out = reinterpret_cast<Bytef*>(out.data() + at);
        m_z.avail_out = static_cast<uInt>(out.size() - at);
        const bool done = deflate(&m_z, Z_FINISH) == Z_STREAM_END;
        out.resize(done ? at + m_z.total_out : at);
        return done;
    }

private:
    z_stream m_z{};
    bool m_ok = false;
};

Deflater& ThreadDeflater() {
    thread_local Deflater d;
    return d;
}

// Low byte first: 0x1234 goes out as 34 12. Only the low 16 bits survive, so coordinates and sizes
// must stay below 65536.
void Put16(std::string& s, int v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Always 13 bytes: four 16-bit fields, the encoding byte and the 32-bit payload length.
void PutHeader(std::string& s, const TileRect& r, TileEncoding encoding, size_t length) {
    Put16(s, r.x);
    Put16(s, r.y);
    Put16(s, r.w);
    Put16(s, r.h);
    s.push_back(static_cast<char>(encoding));
    Put32(s, static_cast<uint32_t>(length));
}

// Whether the `w` x `h` pixels at `p` (`stride` a row) are all of one colour, and which.
bool OneColour(const uint32_t* p, int stride, int w, int h, uint32_t& colour) {
    // Reads the first pixel before any check, so `w` and `h` must be at least 1. `colour` is set
    // even when the answer is false and means nothing then.
    colour = p[0];
    for (int x = 1; x < w; ++x)
        if (p[x] != colour)
            return false;
    // The first row is now known to be uniform, so comparing the other rows with it whole is
    // enough.
    for (int y = 1; y < h; ++y)
        if (memcmp(p + static_cast<ptrdiff_t>(y) * stride, p, static_cast<size_t>(w) * 4) != 0)
            return false;
    return true;
}

void AppendFill(std::string& message, const TileRect& at, uint32_t colour, RgbaImage* known) {
    const uint32_t rgba = ToRgba(colour);
    PutHeader(message, at, TileEncoding::Fill, 4);
    Put32(message, rgba);
    if (known)
        known->Fill(at, rgba);
}

void AppendPixels(std::string& message, const uint32_t* p, int stride, const TileRect& at,
                  RgbaImage* known, bool xorKnown) {
    // Kept between calls so that their memory is reused from tile to tile.
    thread_local std::vector<uint8_t> now, diff;
    thread_local std::string raw, xored;
    now.resize(static_cast<size_t>(at.w) * at.h * 4);
    for (int y = 0; y < at.h; ++y)
        PixelsToRgba(p + static_cast<ptrdiff_t>(y) * stride, at.w,
                     now.data() + static_cast<size_t>(y) * at.w * 4);
    Deflater& deflater = ThreadDeflater();
    raw.clear();
    deflater.Append(now.data(), now.size(), raw);
    const std::string* payload = &raw;
    TileEncoding encoding = TileEncoding::Raw;
    if (known && xorKnown) {
        // Must come before the Write below, while `known` still holds what the browser shows.
        known->Read(at, diff);
        // Unchanged pixels turn into zeros, which deflate well; XORing the result with the old
        // pixels gives the new ones back.
        for (size_t i = 0; i < diff.size(); ++i)
            diff[i] ^= now[i];
        xored.clear();
        if (deflater.Append(diff.data(), diff.size(), xored) && xored.size() < raw.size()) {
            payload = &xored;
            encoding = TileEncoding::Xor;
        }
    }
    // Either encoding leaves the browser with the same pixels, so `known` takes them whichever was
    // chosen.
    if (known)
        known->Write(at, now.data());
    PutHeader(message, at, encoding, payload->size());
    message += *payload;
}

} // namespace

void PixelsToRgba(const uint32_t* pixels, int count, uint8_t* out) {
    for (int i = 0; i < count; ++i) {
        const uint32_t rgba = ToRgba(pixels[i]);
        memcpy(out + static_cast<size_t>(i) * 4, &rgba, 4);
    }
}

std::string Deflate(const uint8_t* data, size_t size) {
    std::string out;
    ThreadDeflater().Append(data, size, out);
    return out;
}

bool Inflate(const std::string& stream, size_t size, std::vector<uint8_t>& out) {
    out.resize(size);
    uLongf got = static_cast<uLongf>(size);
    if (uncompress(out.data(), &got, reinterpret_cast<const Bytef*>(stream.data()),
                   static_cast<uLong>(stream.size())) != Z_OK)
        return false;
    // A stream that ends early still inflates with Z_OK, so the length has to be compared; one too
    // long for `out` has already failed above.
    return got == size;
}

// An area of 200 x 100 is cut into bands 64 and 36 high, each with cells 64, 64, 64 and 8 wide.
// Cells are counted from the area's own corner, not the screen's.
int AppendTiles(std::string& message, const uint32_t* pixels, const TileRect& r, RgbaImage* known,
                bool xorKnown) {
    int count = 0;
    for (int by = 0; by < r.h; by += kTileCell) {
        const int bh = std::min(kTileCell, r.h - by);
        const uint32_t* band = pixels + static_cast<ptrdiff_t>(by) * r.w;
        // Cells of one colour, and the colour of each; a row of cells is read once.
        auto cellAt = [&](int x, uint32_t& colour) {
            return OneColour(band + x, r.w, std::min(kTileCell, r.w - x), bh, colour);
        };
        int x = 0;
        uint32_t colour = 0;
        bool plain = cellAt(0, colour);
        while (x < r.w) {
            int end = x;
            uint32_t next = colour;
            bool nextPlain = plain;
            // A fill runs over the cells of its colour, pixels over the cells of no one colour.
            do {
                // Cells red, red, blue, mixed, mixed give three tiles: a red fill 128 wide, a blue
                // fill and one pixel tile over the last two.
                end = std::min(end + kTileCell, r.w);
                if (end < r.w)
                    nextPlain = cellAt(end, next);
            } while (end < r.w && nextPlain == plain && (!plain || next == colour));
            // The tile is placed in screen coordinates, while `band + x` counts from the area's
            // corner.
            const TileRect at{r.x + x, r.y + by, end - x, bh};
            if (plain)
                AppendFill(message, at, colour, known);
            else
                AppendPixels(message, band + x, r.w, at, known, xorKnown);
            ++count;
            x = end;
            // The cell that ended the run was already tested, so its result starts the next run
            // and no cell is read twice for this.
            plain = nextPlain;
            colour = next;
        }
    }
    return count;
}

std::string BeginTiles() {
    std::string m;
    m.push_back(static_cast<char>(kTilesTag));
    // Holds the place of the count, which is known only once the tiles are appended.
    Put16(m, 0);
    return m;
}

// Overwrites the two bytes after the tag, so `message` must come from BeginTiles. A count of 300
// is stored as 2C 01.
void FinishTiles(std::string& message, int count) {
    message[1] = static_cast<char>(count & 0xFF);
    message[2] = static_cast<char>((count >> 8) & 0xFF);
}

} // namespace qx::web
