// Writes the component's bitmap and icon files: the check-box state strip and the program icon.
//
// Usage: resimages <states.bmp> <icon.ico>
// Both files are drawn from code so that the pictures can be reviewed and changed as source.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void PutWord(Bytes& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutDword(Bytes& out, uint32_t v) {
    PutWord(out, static_cast<uint16_t>(v));
    PutWord(out, static_cast<uint16_t>(v >> 16));
}

// The standard 16-colour palette as 0xRRGGBB, in its usual index order.
constexpr std::array<uint32_t, 16> kPalette16 = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
constexpr uint8_t kBlack = 0;
constexpr uint8_t kWhite = 15;

void PutPalette(Bytes& out, const uint32_t* rgb, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        out.push_back(static_cast<uint8_t>(rgb[i]));       // blue
        out.push_back(static_cast<uint8_t>(rgb[i] >> 8));  // green
        out.push_back(static_cast<uint8_t>(rgb[i] >> 16)); // red
        out.push_back(0);
    }
}

void PutInfoHeader(Bytes& out, int32_t width, int32_t height, uint16_t bitCount, uint32_t imageSize,
                   uint32_t colours) {
    PutDword(out, 40);
    PutDword(out, static_cast<uint32_t>(width));
    PutDword(out, static_cast<uint32_t>(height));
    PutWord(out, 1);
    PutWord(out, bitCount);
    PutDword(out, 0); // no compression
    PutDword(out, imageSize);
    PutDword(out, 0);
    PutDword(out, 0);
    PutDword(out, colours);
    PutDword(out, 0);
}

// One 16 x 16 state image. Rectangles exclude their right and bottom edge: the frame's outer
// edge is the rectangle (2,2)-(14,14), so it covers pixels 2..13, its 2-pixel border leaves
// pixels 4..11 white inside, and the cross of the checked state covers pixels 5..10.
uint8_t StatePixel(int image, int x, int y) {
    if (image == 0)
        return kWhite;
    const bool inOuter = x >= 2 && x < 14 && y >= 2 && y < 14;
    const bool inInner = x >= 4 && x < 12 && y >= 4 && y < 12;
    if (inOuter && !inInner)
        return kBlack;
    if (image == 2 && x >= 5 && x < 11 && y >= 5 && y < 11) {
        // Two diagonals, each three pixels wide, through the 6 x 6 square.
        if (std::abs(x - y) <= 1 || std::abs(x + y - 15) <= 1)
            return kBlack;
    }
    return kWhite;
}

Bytes StatesBitmap() {
    constexpr int kWidth = 48, kHeight = 16;
    constexpr int kStride = kWidth / 2; // 4 bits a pixel; 24 bytes is already a DWORD multiple
    constexpr uint32_t kBitsSize = kStride * kHeight;
    constexpr uint32_t kBitsOffset = 14 + 40 + 16 * 4;

    Bytes out;
    out.push_back('B');
    out.push_back('M');
    PutDword(out, kBitsOffset + kBitsSize);
    PutDword(out, 0);
    PutDword(out, kBitsOffset);
    PutInfoHeader(out, kWidth, kHeight, 4, kBitsSize, 16);
    PutPalette(out, kPalette16.data(), kPalette16.size());
    for (int row = kHeight - 1; row >= 0; --row) { // bottom-up
        for (int x = 0; x < kWidth; x += 2) {
            const uint8_t hi = StatePixel(x / 16, x % 16, row);
            const uint8_t lo = StatePixel((x + 1) / 16, (x + 1) % 16, row);
            out.push_back(static_cast<uint8_t>(hi << 4 | lo));
        }
    }
    return out;
}

// The icon's 256-colour palette: the 16 standard colours, a 6 x 6 x 6 colour cube and 24 greys.
std::array<uint32_t, 256> Palette256() {
    std::array<uint32_t, 256> pal{};
    size_t n = 0;
    for (uint32_t c : kPalette16)
        pal[n++] = c;
    for (uint32_t r = 0; r < 6; ++r)
        for (uint32_t g = 0; g < 6; ++g)
            for (uint32_t b = 0; b < 6; ++b)
                pal[n++] = (r * 51) << 16 | (g * 51) << 8 | (b * 51);
    for (uint32_t i = 0; i < 24; ++i) {
        const uint32_t v = 8 + i * 10;
        pal[n++] = v << 16 | v << 8 | v;
    }
    return pal;
}

constexpr int kTransparent = -1;
constexpr uint8_t kRed = 9;
constexpr uint8_t kYellow = 11;

// The icon: a mail envelope with a red alert badge, drawn on a 32-unit grid and scaled.
int IconPixel(int size, int px, int py) {
    const double s = 32.0 / size;
    const double x = (px + 0.5) * s, y = (py + 0.5) * s;
    const double bx = x - 24.5, by = y - 23.5;
    const double badge = bx * bx + by * by;
    if (badge <= 7.0 * 7.0) {
        // A white ring sets the badge off the envelope where there are pixels to spare; the
        // exclamation mark is at least one pixel wide.
        if (s < 1.5 && badge >= 6.0 * 6.0)
            return kWhite;
        const double half = std::max(1.6, 0.55 * s);
        const bool bar = std::abs(bx) < half && by > -4.5 && by < 1.0;
        const bool dot = std::abs(bx) < half && by > 2.2 && by < 4.6;
        return bar || dot ? kWhite : kRed;
    }
    const double left = 1, right = 31, top = 6, bottom = 26;
    if (x < left || x > right || y < top || y > bottom)
        return kTransparent;
    const double edge = s < 1.5 ? 1.0 : 2.0;
    if (x < left + edge || x > right - edge || y < top + edge || y > bottom - edge)
        return kBlack;
    // The flap: two lines from the top corners meeting in the middle.
    const double flapY = top + (x < 16 ? x - left : right - x) * 0.7;
    if (std::abs(y - flapY) < edge * 0.75)
        return kBlack;
    return y < flapY ? kYellow : kWhite;
}

Bytes IconImage(int size) {
    const int xorStride = (size + 3) / 4 * 4;
    const int andStride = ((size + 31) / 32) * 4;
    const auto pal = Palette256();
    Bytes out;
    PutInfoHeader(out, size, size * 2, 8, static_cast<uint32_t>((xorStride + andStride) * size),
                  256);
    PutPalette(out, pal.data(), pal.size());
    for (int row = size - 1; row >= 0; --row) {
        for (int x = 0; x < xorStride; ++x) {
            const int p = x < size ? IconPixel(size, x, row) : kTransparent;
            out.push_back(p == kTransparent ? 0 : static_cast<uint8_t>(p));
        }
    }
    for (int row = size - 1; row >= 0; --row) {
        Bytes mask(static_cast<size_t>(andStride), 0);
        for (int x = 0; x < size; ++x)
            if (IconPixel(size, x, row) == kTransparent)
                mask[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), mask.begin(), mask.end());
    }
    return out;
}

Bytes IconFile() {
    const std::array<int, 2> sizes = {16, 32};
    std::vector<Bytes> images;
    for (int size : sizes)
        images.push_back(IconImage(size));

    Bytes out;
    PutWord(out, 0);
    PutWord(out, 1); // icon
    PutWord(out, static_cast<uint16_t>(sizes.size()));
    uint32_t offset = static_cast<uint32_t>(6 + 16 * sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        out.push_back(static_cast<uint8_t>(sizes[i]));
        out.push_back(static_cast<uint8_t>(sizes[i]));
        out.push_back(0); // 256 colours are written as 0
        out.push_back(0);
        PutWord(out, 1);
        PutWord(out, 8);
        PutDword(out, static_cast<uint32_t>(images[i].size()));
        PutDword(out, offset);
        offset += static_cast<uint32_t>(images[i].size());
    }
    for (const Bytes& image : images)
        out.insert(out.end(), image.begin(), image.end());
    return out;
}

bool WriteFile(const char* path, const Bytes& data) {
    FILE* f = std::fopen(path, "wb");
    if (!f) {
        std::perror(path);
        return false;
    }
    const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    if (std::fclose(f) != 0 || !ok) {
        std::fprintf(stderr, "%s: write failed\n", path);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <states.bmp> <icon.ico>\n", argv[0]);
        return 2;
    }
    return WriteFile(argv[1], StatesBitmap()) && WriteFile(argv[2], IconFile()) ? 0 : 1;
}
