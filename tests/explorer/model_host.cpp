/*
 * Answers the explorer with times and powers from a formula instead of a simulation. openReports
 * empties the logs of configurations and rows, and evaluate then logs what it is handed and picks
 * the outcome. The size of handed numbers the evaluations, so stopAt and leftCodeAt count from the
 * latest openReports.
 */
#include "model_host.h"

namespace corvida::test {

Measured defaultMeasure(const Configuration& c) {
    const double volts = c.volts();
    const double cycles = 1000.0 + 1.0e6 / c[ICacheSize] + 1.0e6 / c[DCacheSize] +
                          1.0e3 / c[ICacheLine] + 1.0e3 / c[DCacheLine] + 1.0e3 / c[ICacheAssoc] +
                          1.0e3 / c[DCacheAssoc];
    double load = 1.0 + (c[ICacheSize] + c[DCacheSize]) / 1024.0 +
                  (c[ICacheLine] + c[DCacheLine]) / 64.0 + (c[ICacheAssoc] + c[DCacheAssoc]);
    // A bus width sits at p and its code at p + 1, hence the step of 2.
    for (int p = CpuIBusWidth; p <= MemBusAddrCode; p += 2)
        load += c[p] / 32.0 + 0.01 * c[p + 1];
    return {cycles / (volts * 1.0e6), volts * volts * load};
}

void ModelHost::openReports() {
    ++openReportsCalls;
    handed.clear();
    repRows.clear();
    parRows.clear();
}

void ModelHost::setTotal(uint32_t value) {
    total_ = value;
    totalSteps.push_back(value);
}

Evaluation ModelHost::evaluate(const Configuration& config, const std::atomic<bool>*) {
    handed.push_back(config);
    if (!isRealisable(config)) return {EvaluationOutcome::Refused};
    // A refused configuration has already returned above, so it cannot raise the flag even when
    // its number is stopAt.
    if (stopFlag && handed.size() == stopAt) {
        stopFlag->store(true);
        return {EvaluationOutcome::Stopped};
    }
    if (handed.size() == leftCodeAt) return {EvaluationOutcome::LeftCode};
    repRows.push_back(config);
    const Measured m = measure(config);
    return {EvaluationOutcome::Accepted, m.time, m.power};
}

void selectOnly(SelectionGrid& grid, int p, std::initializer_list<int> indices) {
    grid.clearRow(p);
    for (int j : indices)
        grid.select(p, j);
}

} // namespace corvida::test
