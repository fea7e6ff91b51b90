// The reference of history_bench: the same section save by the store built without its history
// recording. Reads one byte per save from standard input and answers the save's time in
// microseconds as a double, or a negative one when it failed.
#include "Latency.h"
#include "SectionSave.h"

#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    SectionSave save(argv[1], COMP_LOCK_READ);
    char c = 0;
    while (read(0, &c, 1) == 1) {
        const int64_t t0 = NowNs();
        const bool bOk = save.Run();
        const double dUs = bOk ? (NowNs() - t0) / 1000.0 : -1.0;
        if (write(1, &dUs, sizeof dUs) != sizeof dUs)
            return 1;
    }
    return 0;
}
