// Time stamps and the latency of change notifications between two processes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "percentile.h"

// The monotonic clock in nanoseconds, the same in every process.
int64_t NowNs();

// Reads n bytes in full; false at the end of the input or on an error.
bool ReadAll(int fd, void* p, size_t n);

using qx::bench::Percentile;

// Latency of notifications across processes. The child registers and reports, through a pipe,
// the clock at each callback; the parent commits one change at a time and waits for its report.
struct Latency {
    std::vector<double> vecUs;     // from the writer's commit call returning (0 if earlier)
    std::vector<double> vecCallUs; // from the writer's commit call starting, disk time included
    long nEarly = 0;               // callbacks that ran before the commit call had returned
    long nMissed = 0;
};

// nChanges commits in the store at strStore, each heard by a watcher in another process.
Latency MeasureNotification(int nChanges, const std::string& strStore);
