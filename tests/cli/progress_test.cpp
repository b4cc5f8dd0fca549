#include "cli/progress.h"

#include <gtest/gtest.h>

namespace corvida::cli {
namespace {

TEST(Progress, LineShowsConfigurationsWhenCountingInSteps) {
    struct Case {
        uint32_t done, total;
        uint64_t unit, exactTotal;
        const char* expected;
    } const cases[] = {
        {5, 10, 1, 0, "Searching 2 sec  5/10  50.0%  2.5 configurations/sec"},
        // A whole space counted in steps of 2,781 configurations: the exact total is shown, and
        // the last step does not run past it.
        {1073741824u, 2147483648u, 2781, 5971968000000,
         "Searching 2 sec  2986076012544/5971968000000  50.0%  1493038006272.0 "
         "configurations/sec"},
        {2147483648u, 2147483648u, 2781, 5971968000000,
         "Searching 2 sec  5971968000000/5971968000000  100.0%  2986076012544.0 "
         "configurations/sec"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Progress::line("Searching", 2.0, c.done, c.total, false, c.unit, c.exactTotal),
                  c.expected);
}

} // namespace
} // namespace corvida::cli
