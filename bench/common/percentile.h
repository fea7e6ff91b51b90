// The percentile every benchmark reports.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace qx::bench {

// The nearest-rank p-th fraction of `v` (0.5: the median, 0.99: the value that 99 % of the
// samples do not exceed, 1: the largest); 0 for no values.
inline double Percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size())));
    return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

} // namespace qx::bench
