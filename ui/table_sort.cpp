/*
 * Computes a row order without moving any table data: the chosen column is copied into key and row
 * pairs, the pairs are sorted, and only their row numbers are returned. Short runs are sorted
 * first, then neighbouring runs are merged at doubling widths until one remains. Both control
 * callbacks are optional and run on the calling thread; cancellation is looked at only before a
 * run or a merge pass.
 */
#include "table_sort.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace corvida::ui {

namespace {

struct Keyed {
    double key;
    size_t row;
};

// Sorted in pieces, then merged pass by pass, so that progress can be told and a stop heard
// between the steps.
constexpr size_t kPieces = 16;

} // namespace

std::vector<size_t> sortedRows(const ResultTable& table, int column, bool descending,
                               const SortControl& control) {
    const ResultColumn& c = table.columns[static_cast<size_t>(column)];
    const size_t n = table.rows;
    auto cancelled = [&] { return control.cancelled && control.cancelled(); };
    auto progress = [&](int permille) {
        if (control.progress) control.progress(permille);
    };

    // Texts sort alphabetically: rank each distinct text once.
    std::vector<double> rank;
    // A text column's values are indexes into its texts, so each key becomes the alphabetical
    // place of its text: pear, apple get ranks 1, 0.
    if (c.kind == ColumnKind::Text) {
        std::vector<size_t> byText(c.texts.size());
        std::iota(byText.begin(), byText.end(), size_t{0});
        std::sort(byText.begin(), byText.end(),
                  [&](size_t a, size_t b) { return c.texts[a] < c.texts[b]; });
        rank.resize(c.texts.size());
        for (size_t i = 0; i < byText.size(); ++i)
            rank[byText[i]] = static_cast<double>(i);
    }
    std::vector<Keyed> keyed(n);
    for (size_t r = 0; r < n; ++r) {
        const double v = c.values[r];
        keyed[r] = {rank.empty() ? v : rank[static_cast<size_t>(v)], r};
    }
    // A total order (numbers first, then by row), so that any sort gives the stable order.
    auto before = [descending](const Keyed& a, const Keyed& b) {
        // NaN is settled before the keys are compared, since < and > are false for it and would
        // break the ordering std::sort needs. Descending, keys 5, NaN, 5, 7 give rows 3, 0, 2, 1.
        const bool aNumber = !std::isnan(a.key), bNumber = !std::isnan(b.key);
        if (aNumber != bNumber) return aNumber;
        if (aNumber && a.key != b.key) return descending ? a.key > b.key : a.key < b.key;
        return a.row < b.row;
    };

    // Rounded up, so there are at most 16 runs: 100 rows give a piece of 7, hence 14 full runs and
    // one of 2.
    const size_t piece = std::max<size_t>(1, (n + kPieces - 1) / kPieces);
    size_t pieces = 0;
    for (size_t from = 0; from < n; from += piece, ++pieces) {
        if (cancelled()) return {};
        std::sort(keyed.begin() + static_cast<ptrdiff_t>(from),
                  keyed.begin() + static_cast<ptrdiff_t>(std::min(n, from + piece)), before);
        progress(static_cast<int>(800 * (pieces + 1) / kPieces));
    }
    for (size_t width = piece; width < n; width *= 2) {
        if (cancelled()) return {};
        // A last run without a neighbour is already in order and waits for a wider pass.
        for (size_t from = 0; from + width < n; from += 2 * width)
            std::inplace_merge(
                keyed.begin() + static_cast<ptrdiff_t>(from),
                keyed.begin() + static_cast<ptrdiff_t>(from + width),
                keyed.begin() + static_cast<ptrdiff_t>(std::min(n, from + 2 * width)), before);
        progress(std::min(999, 800 + static_cast<int>(200 * width / n)));
    }
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = keyed[i].row;
    progress(1000);
    return order;
}

} // namespace corvida::ui
