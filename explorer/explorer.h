#pragma once
// The design-space explorer: finds the configurations of the selected space that are
// Pareto-optimal in execution time and power. The 19 parameters are split into nine clusters;
// each cluster's own cross product is simulated with every other parameter at its first
// selected value, reduced to its Pareto front, and the clusters are merged two at a time
// (first in, first out), simulating only combinations of front points, until one cluster
// holds every parameter.

#include "core/configuration.h"
#include "core/selection.h"
#include "explorer/cluster.h"
#include "explorer/explorer_host.h"
#include "explorer/failed_check.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace corvida {

class Loader;

enum class ExploreOutcome {
    Finished,       // every merge done, the par rows written
    Stopped,        // the stop flag ended it early; no par row
    EmptySelection, // a parameter has no selected value: nothing evaluated, no par row
    LeftCode,       // the program ran off its code; the exploration ended, no par row
};

class Explorer {
  public:
    // Explores for this Loader: its grid, platform, counters and result files.
    explicit Explorer(Loader& loader);
    // Explores through any host (the host outlives the explorer).
    explicit Explorer(ExplorerHost& host);
    ~Explorer();
    Explorer(const Explorer&) = delete;
    Explorer& operator=(const Explorer&) = delete;

    // One whole exploration of the current selection. `stop`, when given, is polled before each
    // evaluation and inside every run; once raised nothing further is evaluated or written.
    ExploreOutcome Explore(const std::atomic<bool>* stop = nullptr);

    // Failed internal checks go here (default: a line on stderr), each condition once per
    // exploration; they never stop the work.
    void setFailedCheckSink(FailedCheckSink sink) { failedCheck_ = std::move(sink); }

    // The steps of an exploration, public so that each can be exercised on its own.
    void BuildClusters();
    // Each returns false when the exploration has to end (stop, or the program left its code).
    bool SimulateCluster(Cluster& c);
    bool CombineClusters(Cluster& c1, const Cluster& c2);
    bool Evaluate(const Configuration& config, std::list<Point>& target);
    // Evaluates the configurations in order, appending the accepted ones to `target`.
    bool EvaluateBatch(std::span<const Configuration> configs, std::list<Point>& target);
    void ParetoFilter(Cluster& c);

    // Decodes the host's grid into `selected` (Explore does this itself).
    void decodeSelected();

    const std::list<Cluster>& clusters() const { return clusters_; }
    const SelectedValues& selected() const { return selected_; }

  private:
    explicit Explorer(std::unique_ptr<ExplorerHost> owned);
    ExploreOutcome exploreSteps();
    ExploreOutcome haltReason() const;
    void check(bool condition, const char* text);
    // Takes the front cluster out of the list into `out`.
    bool takeFront(Cluster& out);
    ExploreOutcome runMerges();

    std::unique_ptr<ExplorerHost> ownedHost_;
    ExplorerHost* host_ = nullptr;
    FailedCheckSink failedCheck_;
    SelectedValues selected_{};
    std::list<Cluster> clusters_;
    const std::atomic<bool>* stop_ = nullptr;
    bool leftCode_ = false;
    std::vector<std::string> reported_; // conditions already reported in this exploration
    std::vector<Configuration> batch_;
    std::vector<Evaluation> results_;
};

} // namespace corvida
