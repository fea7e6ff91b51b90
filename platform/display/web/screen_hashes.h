// A fingerprint of the screen: a 64-bit hash of every run of 32 pixels of each row. It finds
// the parts of a repainted area that really changed without keeping a copy of the screen,
// which at the largest screens would cost as much memory as the screen itself.
#pragma once

#include "tile_codec.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qx::web {

class ScreenHashes {
public:
    static constexpr int kRun = 32; // pixels a hash covers

    // Hashes the whole screen of `width` x `height` pixels anew (`stride` pixels a row).
    void Reset(const uint32_t* pixels, ptrdiff_t stride, int width, int height);
    // Rehashes the runs that `area` (inside the screen) touches and answers where they
    // changed: bands of changed rows (short unchanged gaps joined), each cut to its changed
    // runs. A change is found in a whole run, also where it lies outside `area`.
    std::vector<TileRect> Update(const uint32_t* pixels, ptrdiff_t stride, const TileRect& area);

private:
    uint64_t& At(int y, int run) { return m_hashes[static_cast<size_t>(y) * m_runs + run]; }

    int m_width = 0;
    int m_height = 0;
    int m_runs = 0; // runs a row
    std::vector<uint64_t> m_hashes;
};

} // namespace qx::web
