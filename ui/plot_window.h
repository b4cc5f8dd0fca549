#pragma once
// A child window that plots execution time against total power: every simulated configuration
// of the rep file, the Pareto-optimal configurations exactly as the par file lists them, and the
// exact front when a front file was written. Zoom and pan with the mouse, linear or logarithmic
// axes with round ticks in readable units, colour by a parameter, the configuration under the
// pointer in the dialog's words, export to PNG, SVG and CSV.

#include "plot_data.h"

#include <QHash>
#include <QMdiSubWindow>
#include <QPointF>

#include <memory>
#include <vector>

class QChart;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QScatterSeries;

namespace corvida::ui {

class PlotView;
class TableLoad;

// The files a plot reads; an empty path is a file the plot goes without.
struct PlotSources {
    QString rep;
    QString par;
    QString front;
};

// The sources of the results of `repPath` ("X.rep.txt"): its par file, and its front file when
// that exists and is not older than the rep file.
PlotSources plotSourcesFor(const QString& repPath);

class PlotWindow : public QMdiSubWindow {
    Q_OBJECT
  public:
    explicit PlotWindow(const PlotSources& sources, QWidget* parent = nullptr);
    ~PlotWindow() override;

    bool isLoaded() const { return loaded_; }
    const PlotSet& set(PointSet which) const { return sets_[static_cast<int>(which)]; }
    PlotView* chartView() const { return view_; }
    QChart* chart() const;
    // The series of every configuration (one per value when coloured by a parameter).
    const std::vector<QScatterSeries*>& allSeries() const { return allSeries_; }
    QScatterSeries* paretoSeries() const { return paretoSeries_; }
    QScatterSeries* exactSeries() const { return exactSeries_; }
    QLabel* detailLabel() const { return detail_; }
    QCheckBox* logScaleBox() const { return logScale_; }
    QComboBox* colourByBox() const { return colourBy_; }

    void setLogScale(bool on);
    // Colours the configurations by parameter `p` (-1: one colour).
    void setColourBy(int p);
    void resetZoom();
    // Saves the chart as PNG or SVG (by the suffix); false when the file cannot be written.
    bool exportImage(const QString& path);
    bool exportCsv(const QString& path);

    // Shows the configuration at chart point `point` of `series` (hover), or the selection or a
    // hint when `on` is false.
    void showPointDetails(QScatterSeries* series, const QPointF& point, bool on);
    // Selects the configuration at `point` of `series` (click): it stays described below the
    // chart and marked.
    void selectPoint(QScatterSeries* series, const QPointF& point);

  signals:
    void loaded();

  private:
    struct SeriesPoints {
        PointSet set;
        std::vector<size_t> indices; // into the set's points
    };
    void loadFinished();
    void buildChart();
    void rebuildSeries();
    QScatterSeries* addPoints(PointSet which, const std::vector<size_t>& indices,
                              const QString& name);
    const PlotPoint* pointAt(QScatterSeries* series, const QPointF& point, PointSet* which) const;
    QString describe(const PlotPoint& p, PointSet which) const;
    QString pickFile(const QString& filter, const QString& suffix);

    PlotSources sources_;
    std::vector<std::unique_ptr<TableLoad>> loads_;
    PlotSet sets_[3];
    bool loaded_ = false;
    AxisUnit timeUnit_, powerUnit_;
    int colourParameter_ = -1;

    PlotView* view_ = nullptr;
    QCheckBox* logScale_ = nullptr;
    QComboBox* colourBy_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* detail_ = nullptr;
    std::vector<QScatterSeries*> allSeries_;
    QScatterSeries* paretoSeries_ = nullptr;
    QScatterSeries* exactSeries_ = nullptr;
    QScatterSeries* selectedSeries_ = nullptr;
    QHash<QScatterSeries*, SeriesPoints> seriesPoints_;
    QString selectedText_;
    QString chartTitle_;
    bool thinned_ = false;
    size_t allShares_ = 1; // series that share the budget of drawn points
    // The axes' ranges before any zoom, in plotted units.
    QPointF timeRange_, powerRange_;
};

// Opens a plot of `sources` inside `area`, in front of the others.
PlotWindow* openPlotWindow(class QMdiArea* area, const PlotSources& sources);

} // namespace corvida::ui
