#include "line_runs.h"

namespace corvida {

// Line changes come every few accesses, too irregular to predict: the loops below have no
// branch but their own. Each access writes the run it belongs to, one place further on when it
// starts a new one.

size_t dataLineRuns(const uint32_t* addresses, const uint32_t* tags, size_t begin, size_t end,
                    uint32_t lineShift, LineRun* runs) {
    size_t n = 0;
    uint32_t line = addresses[begin] >> lineShift;
    uint32_t first = static_cast<uint32_t>(begin), writes = tags[begin] & 1;
    runs[0] = {first, writes};
    for (size_t k = begin + 1; k < end; ++k) {
        const uint32_t next = addresses[k] >> lineShift;
        const uint32_t same = 0u - static_cast<uint32_t>(next == line); // all ones or zero
        n += next != line;
        first = (first & same) | (static_cast<uint32_t>(k) & ~same);
        writes = (writes & same) + (tags[k] & 1);
        runs[n] = {first, writes};
        line = next;
    }
    runs[n + 1] = {static_cast<uint32_t>(end), 0};
    return n + 1;
}

} // namespace corvida
