#include "explorer/explorer.h"

#include "core/selection_checks.h"
#include "explorer/pareto.h"

namespace corvida {

Explorer::Explorer(ExplorerHost& host) : host_(&host), failedCheck_(reportFailedCheckToStderr) {
    host_->setTotal(0);
    host_->setDone(0);
}

Explorer::Explorer(std::unique_ptr<ExplorerHost> owned) : Explorer(*owned) {
    ownedHost_ = std::move(owned);
}

Explorer::~Explorer() = default;

void Explorer::check(bool condition, const char* text) {
    if (condition) return;
    // One cause (an empty point set, say) fails the same check in every later step; the first
    // report of an exploration says it all.
    for (const std::string& seen : reported_)
        if (seen == text) return;
    reported_.emplace_back(text);
    if (failedCheck_) failedCheck_(text);
}

void Explorer::decodeSelected() {
    selected_ = decodeSelection(host_->selectionGrid());
}

ExploreOutcome Explorer::Explore(const std::atomic<bool>* stop) {
    stop_ = stop;
    leftCode_ = false;
    reported_.clear();
    const ExploreOutcome outcome = exploreSteps();
    stop_ = nullptr;
    return outcome;
}

ExploreOutcome Explorer::exploreSteps() {
    clusters_.clear(); // whatever a stopped exploration left behind
    host_->openReports();
    host_->setTotal(0);
    host_->setDone(0);
    decodeSelected();
    // A parameter without a selected value has no value to hold the other clusters at; nothing
    // may be handed to the platform, so the result is empty.
    if (firstUnselectedParameter(selected_) >= 0) return ExploreOutcome::EmptySelection;

    BuildClusters();
    for (Cluster& c : clusters_) {
        if (!SimulateCluster(c)) return haltReason();
        ParetoFilter(c);
    }

    while (clusters_.size() > 1) {
        Cluster c1;
        Cluster c2;
        takeFront(c1);
        takeFront(c2);
        check(c1.IsDisjoint(c2), "c1.IsDisjoint(c2)");
        if (!CombineClusters(c1, c2)) return haltReason();
        c1.Union(c2);
        ParetoFilter(c1);
        clusters_.push_back(std::move(c1));
    }

    if (stop_ && stop_->load(std::memory_order_relaxed)) return ExploreOutcome::Stopped;
    check(clusters_.begin() != clusters_.end(), "clusters.begin() != clusters.end()");
    if (!clusters_.empty())
        for (const Point& p : clusters_.front().points)
            host_->writeParetoRow(p.config, p.power, p.time);
    clusters_.clear();
    return ExploreOutcome::Finished;
}

ExploreOutcome Explorer::haltReason() const {
    return leftCode_ ? ExploreOutcome::LeftCode : ExploreOutcome::Stopped;
}

bool Explorer::takeFront(Cluster& out) {
    check(clusters_.begin() != clusters_.end(), "clusters.begin() != clusters.end()");
    if (clusters_.empty()) {
        out.Clear();
        return false;
    }
    out = std::move(clusters_.front());
    clusters_.pop_front();
    return true;
}

void Explorer::BuildClusters() {
    Cluster c;
    for (int k = 0; k < 2; ++k) { // each cache: size, line, associativity
        c.Clear();
        c.Add(3 * k);
        c.Add(3 * k + 1);
        c.Add(3 * k + 2);
        clusters_.push_back(c);
    }
    for (int k = 0; k < 6; ++k) { // each width with the code used on those lines
        c.Clear();
        c.Add(2 * k + 6);
        c.Add(2 * k + 7);
        clusters_.push_back(c);
    }
    c.Clear();
    c.Add(SupplyVoltage);
    clusters_.push_back(c);
}

void ExplorerHost::evaluateBatch(std::span<const Configuration> configs,
                                 const std::atomic<bool>* stop,
                                 const std::function<void(size_t)>& started,
                                 std::vector<Evaluation>& results) {
    for (size_t i = 0; i < configs.size(); ++i) {
        if (stop && stop->load(std::memory_order_relaxed)) return;
        started(i);
        results.push_back(evaluate(configs[i], stop));
        const EvaluationOutcome o = results.back().outcome;
        if (o == EvaluationOutcome::Stopped || o == EvaluationOutcome::LeftCode) return;
    }
}

bool Explorer::Evaluate(const Configuration& config, std::list<Point>& target) {
    return EvaluateBatch(std::span<const Configuration>(&config, 1), target);
}

bool Explorer::EvaluateBatch(std::span<const Configuration> configs, std::list<Point>& target) {
    if (configs.empty()) return true;
    results_.clear();
    // Refused configurations count too.
    host_->evaluateBatch(
        configs, stop_, [&](size_t) { host_->setDone(host_->done() + 1); }, results_);
    for (size_t i = 0; i < results_.size(); ++i) {
        const Evaluation& e = results_[i];
        switch (e.outcome) {
        case EvaluationOutcome::Accepted:
            target.push_back(Point{e.time, e.power, configs[i]});
            break;
        case EvaluationOutcome::Refused: break;
        case EvaluationOutcome::Stopped:
            // The interrupted configuration was not evaluated: it does not count as done.
            host_->setDone(host_->done() - 1);
            return false;
        case EvaluationOutcome::LeftCode: leftCode_ = true; return false;
        }
    }
    return results_.size() == configs.size(); // short only when stopped between two
}

bool Explorer::SimulateCluster(Cluster& c) {
    int own[kParameterCount];
    int ownCount = 0;
    uint32_t product = 1;
    for (int k = 0; k < kParameterCount; ++k) {
        if (c.Contains(k)) {
            own[ownCount++] = k;
            product *= selected_[k].count;
        }
    }
    host_->setTotal(host_->total() + product);
    if (product == 0) return true;

    // Every parameter starts at its first selected value; the cluster's own ones then run
    // through their lists like nested loops, the highest-numbered parameter fastest.
    int index[kParameterCount] = {};
    Configuration config{};
    for (int k = 0; k < kParameterCount; ++k)
        config[k] = selected_[k].values[0];
    batch_.clear();
    for (;;) {
        batch_.push_back(config);
        int pos = ownCount - 1;
        for (; pos >= 0; --pos) {
            const int k = own[pos];
            if (++index[k] < static_cast<int>(selected_[k].count)) {
                config[k] = selected_[k].values[index[k]];
                break;
            }
            index[k] = 0;
            config[k] = selected_[k].values[0];
        }
        if (pos < 0) return EvaluateBatch(batch_, c.points);
    }
}

bool Explorer::CombineClusters(Cluster& c1, const Cluster& c2) {
    host_->setTotal(host_->total() + static_cast<uint32_t>(c1.points.size()) *
                                         static_cast<uint32_t>(c2.points.size()));
    std::list<Point> combined;
    Configuration config{};
    batch_.clear();
    for (const Point& a : c1.points) {
        for (const Point& b : c2.points) {
            for (int k = 0; k < kParameterCount; ++k) {
                if (c1.Contains(k))
                    config[k] = a.config[k];
                else if (c2.Contains(k))
                    config[k] = b.config[k];
                else
                    config[k] = selected_[k].values[0];
            }
            batch_.push_back(config);
        }
    }
    // Every combination runs anew: its time and power are never derived from a and b.
    if (!EvaluateBatch(batch_, combined)) return false; // c1 keeps its points
    c1.points = std::move(combined);
    return true;
}

void Explorer::ParetoFilter(Cluster& c) {
    paretoFilter(c.points);
    check(!c.points.empty(), "c.points.size()");
}

} // namespace corvida
