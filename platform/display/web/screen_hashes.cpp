// Run hashes of the screen and the changed parts of a repainted area.
#include "screen_hashes.h"

#include <algorithm>
#include <cstring>

namespace qx::web {

namespace {

// Folds the 128-bit product of `a` and `b`: a strong, fast mixer of 64-bit words.
inline uint64_t Mix(uint64_t a, uint64_t b) {
    const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
    return static_cast<uint64_t>(p) ^ static_cast<uint64_t>(p >> 64);
}

// The hash of `count` (at most 32) pixels. Two lanes keep the multiplier busy; the count
// goes in so that runs of different lengths never meet.
uint64_t HashRun(const uint32_t* p, int count) {
    constexpr uint64_t k0 = 0xa0761d6478bd642full, k1 = 0xe7037ed1a0b428dbull,
                       k2 = 0x8ebc6af09c88c6e3ull;
    uint64_t a = k0 ^ static_cast<uint64_t>(count), b = k1;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        uint64_t w0, w1;
        memcpy(&w0, p + i, 8);
        memcpy(&w1, p + i + 2, 8);
        a = Mix(a ^ w0, k1);
        b = Mix(b ^ w1, k2);
    }
    for (; i < count; ++i)
        a = Mix(a ^ p[i], k2);
    return Mix(a ^ k0, b ^ k2);
}

} // namespace

void ScreenHashes::Reset(const uint32_t* pixels, ptrdiff_t stride, int width, int height) {
    m_width = width;
    m_height = height;
    m_runs = (width + kRun - 1) / kRun;
    m_hashes.assign(static_cast<size_t>(m_runs) * static_cast<size_t>(height), 0);
    m_hashes.shrink_to_fit(); // a smaller screen gives the larger one's memory back
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = pixels + y * stride;
        for (int k = 0; k < m_runs; ++k)
            At(y, k) = HashRun(row + k * kRun, std::min(kRun, width - k * kRun));
    }
}

std::vector<TileRect> ScreenHashes::Update(const uint32_t* pixels, ptrdiff_t stride,
                                           const TileRect& area) {
    constexpr int kJoinGap = 8; // unchanged rows that may lie inside one band
    std::vector<TileRect> parts;
    if (area.w <= 0 || area.h <= 0 || area.x < 0 || area.y < 0 || area.x + area.w > m_width ||
        area.y + area.h > m_height)
        return parts;
    const int first = area.x / kRun, last = (area.x + area.w - 1) / kRun;
    int bandTop = -1, bandBottom = -1, left = m_runs, right = 0;
    auto close = [&] {
        if (bandTop >= 0) {
            const int x = left * kRun;
            parts.push_back(
                TileRect{x, bandTop, std::min(right * kRun, m_width) - x, bandBottom - bandTop});
        }
        bandTop = -1;
        left = m_runs;
        right = 0;
    };
    for (int y = area.y; y < area.y + area.h; ++y) {
        const uint32_t* row = pixels + y * stride;
        int l = -1, r = -1;
        for (int k = first; k <= last; ++k) {
            const uint64_t h = HashRun(row + k * kRun, std::min(kRun, m_width - k * kRun));
            if (h == At(y, k))
                continue;
            At(y, k) = h;
            if (l < 0)
                l = k;
            r = k + 1;
        }
        if (l < 0)
            continue;
        if (bandTop >= 0 && y - bandBottom > kJoinGap)
            close();
        if (bandTop < 0)
            bandTop = y;
        bandBottom = y + 1;
        left = std::min(left, l);
        right = std::max(right, r);
    }
    close();
    return parts;
}

} // namespace qx::web
