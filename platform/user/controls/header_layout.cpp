// Where the items of a header lie.
#include "header_layout.h"

namespace qx::controls {

namespace {

// Half the width of the zone around a divider where the mouse grabs it.
constexpr int kDividerGrip = 4;

} // namespace

void WalkHeaderItems(const HeaderModel& model, int height,
                     const std::function<bool(const HeaderItemGeometry&)>& visit) {
    int left = 0;
    const std::vector<int>& order = model.Order();
    for (size_t place = 0; place < order.size(); ++place) {
        HeaderItemGeometry g;
        g.index = static_cast<size_t>(order[place]);
        g.order = static_cast<int>(place);
        g.rect = RECT{left, 0, left + model.Item(g.index).width, height};
        left = g.rect.right;
        if (!visit(g)) {
            return;
        }
    }
}

RECT HeaderItemRect(const HeaderModel& model, size_t index, int height) {
    RECT found{0, 0, 0, height};
    WalkHeaderItems(model, height, [&](const HeaderItemGeometry& g) {
        if (g.index != index) {
            return true;
        }
        found = g.rect;
        return false;
    });
    return found;
}

HDHITTESTINFO HitTestHeader(const HeaderModel& model, const RECT& client, POINT pt) {
    HDHITTESTINFO info{};
    info.pt = pt;
    info.iItem = -1;
    UINT outside = 0;
    if (pt.x < 0) {
        outside |= HHT_TOLEFT;
    } else if (pt.x >= client.right) {
        outside |= HHT_TORIGHT;
    }
    if (pt.y < 0) {
        outside |= HHT_ABOVE;
    } else if (pt.y >= client.bottom) {
        outside |= HHT_BELOW;
    }
    if (outside != 0) {
        info.flags = outside;
        return info;
    }
    // A divider (an item's right edge) wins over the items beside it; of two close dividers
    // the one further right, so that an item dragged down to no width can be widened again.
    int onItem = -1;
    int onDivider = -1;
    WalkHeaderItems(model, client.bottom, [&](const HeaderItemGeometry& g) {
        if (pt.x >= g.rect.right - kDividerGrip && pt.x < g.rect.right + kDividerGrip) {
            onDivider = static_cast<int>(g.index);
        } else if (onItem < 0 && pt.x >= g.rect.left && pt.x < g.rect.right) {
            onItem = static_cast<int>(g.index);
        }
        return g.rect.left - kDividerGrip <= pt.x;
    });
    if (onDivider >= 0) {
        info.flags = HHT_ONDIVIDER;
        info.iItem = onDivider;
    } else if (onItem >= 0) {
        info.flags = HHT_ONHEADER;
        info.iItem = onItem;
    } else {
        info.flags = HHT_NOWHERE;
    }
    return info;
}

} // namespace qx::controls
