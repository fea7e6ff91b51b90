// The screen rectangles a browser still lacks: merged as they come, never more than a few.
#pragma once

#include "tile_codec.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace qx::web {

class DirtyRects {
public:
    // Adds `r`, merging it with every rectangle it touches; past kMaxRects the whole set
    // becomes its bounding box, so a browser that lags behind costs a bounded amount.
    void Add(TileRect r) {
        if (r.w <= 0 || r.h <= 0)
            return;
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
        if (m_rects.size() > kMaxRects) {
            TileRect all = m_rects.front();
            for (const TileRect& t : m_rects)
                all = Union(all, t);
            m_rects.assign(1, all);
        }
    }
    bool Empty() const { return m_rects.empty(); }
    std::vector<TileRect> Take() { return std::exchange(m_rects, {}); }
    void Clear() { m_rects.clear(); }

private:
    static constexpr size_t kMaxRects = 32;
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
