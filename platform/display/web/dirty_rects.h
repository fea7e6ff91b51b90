// The screen rectangles a browser still lacks: merged as they come, never more than a few.
#pragma once

#include "tile_codec.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace qx::web {

class DirtyRects {
public:
    // Adds `r`, merging it with every rectangle it touches. Past kMaxRects the two
    // rectangles whose union wastes the least area are merged, so a browser that lags behind
    // costs a bounded amount and a scattered change (a dotted focus frame) stays small.
    void Add(TileRect r) {
        if (r.w <= 0 || r.h <= 0)
            return;
        Insert(r);
        while (m_rects.size() > kMaxRects) {
            size_t bi = 0, bj = 1;
            long long best = -1;
            for (size_t i = 0; i < m_rects.size(); ++i)
                for (size_t j = i + 1; j < m_rects.size(); ++j) {
                    long long waste =
                        Area(Union(m_rects[i], m_rects[j])) - Area(m_rects[i]) - Area(m_rects[j]);
                    if (best < 0 || waste < best) {
                        best = waste;
                        bi = i;
                        bj = j;
                    }
                }
            TileRect merged = Union(m_rects[bi], m_rects[bj]);
            m_rects.erase(m_rects.begin() + static_cast<ptrdiff_t>(bj));
            m_rects.erase(m_rects.begin() + static_cast<ptrdiff_t>(bi));
            Insert(merged);
        }
    }
    bool Empty() const { return m_rects.empty(); }
    std::vector<TileRect> Take() { return std::exchange(m_rects, {}); }
    void Clear() { m_rects.clear(); }

private:
    static constexpr size_t kMaxRects = 32;
    void Insert(TileRect r) {
        for (bool merged = true; merged;) {
            merged = false;
            for (auto it = m_rects.begin(); it != m_rects.end(); ++it) {
                if (Touch(*it, r)) {
                    r = Union(*it, r);
                    m_rects.erase(it);
                    merged = true;
                    break;
                }
            }
        }
        m_rects.push_back(r);
    }
    static long long Area(const TileRect& r) { return static_cast<long long>(r.w) * r.h; }
    static bool Touch(const TileRect& a, const TileRect& b) {
        return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
    }
    static TileRect Union(const TileRect& a, const TileRect& b) {
        int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
        return TileRect{x, y, std::max(a.x + a.w, b.x + b.w) - x,
                        std::max(a.y + a.h, b.y + b.h) - y};
    }
    std::vector<TileRect> m_rects;
};

} // namespace qx::web
