// Turning mouse wheel movement into rows to scroll, for the tree and list views.
#pragma once

namespace qx::controls {

// One wheel notch (120 units) scrolls three rows. `rest` keeps the movement not yet turned
// into a row, so that fine-grained wheels that send small deltas still scroll; it starts
// afresh when the direction turns. Returns the rows to scroll, positive upwards.
inline int WheelRows(int& rest, int delta) {
    constexpr int kUnitsPerRow = 120 / 3;
    if ((rest < 0 && delta > 0) || (rest > 0 && delta < 0)) {
        rest = 0;
    }
    rest += delta;
    const int rows = rest / kUnitsPerRow;
    rest -= rows * kUnitsPerRow;
    return rows;
}

} // namespace qx::controls
