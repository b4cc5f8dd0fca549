#pragma once
// A child window that plots execution time against total power: every simulated configuration
// of the rep file, the Pareto-optimal configurations exactly as the par file lists them, and the
// exact front when a front file was written. Zoom and pan with the mouse, linear or logarithmic
// axes with round ticks in readable units, colour by a parameter, the configuration under the
// pointer in the dialog's words, export to PNG, SVG and CSV. The files are read and the points
// laid out on pool threads; the interface thread only hands the drawn points to the chart.

#include "plot_layout.h"

#include <QFutureWatcher>
#include <QHash>
#include <QMdiSubWindow>
#include <QPointF>

#include <functional>
#include <memory>
#include <vector>

class QAbstractSeries;
class QChart;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QScatterSeries;

namespace corvida::ui {

class PlotView;
class TableLoad;

// What the pool thread hands back: the data (analysed the first time) and its layout.
struct PlotLayoutResult {
    std::shared_ptr<const PlotData> data;
    PlotLayout layout;
};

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

    // The files are read and the first layout is in the chart.
    bool isLoaded() const { return loaded_; }
    const PlotSources& sources() const { return sources_; }
    // The file that names the plot: the rep file, or the front file when there is none.
    const QString& mainFile() const;
    // Loaded, and the chart shows the current scale and colouring (they are laid out anew on a
    // pool thread after each change).
    bool isLaidOut() const;
    const PlotSet& set(PointSet which) const;
    PlotView* chartView() const { return view_; }
    QChart* chart() const;
    // The series of every configuration (one per value when coloured by a parameter).
    const std::vector<QScatterSeries*>& allSeries() const { return allSeries_; }
    QScatterSeries* paretoSeries() const { return paretoSeries_; }
    QScatterSeries* exactSeries() const { return exactSeries_; }
    QLabel* detailLabel() const { return detail_; }
    QCheckBox* logScaleBox() const { return logScale_; }
    QComboBox* colourByBox() const { return colourBy_; }
    QProgressBar* progressBar() const { return progress_; }
    // The line under the chart that compares the exploration's front with the exact front;
    // hidden until setComparison.
    QLabel* comparisonLabel() const { return comparison_; }
    void setComparison(const QString& text);

    void setLogScale(bool on);
    // Colours the configurations by parameter `p` (-1: one colour).
    void setColourBy(int p);
    int colourParameter() const { return colourParameter_; }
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
    // Each time a layout has been handed to the chart.
    void laidOut();

  private:
    struct SeriesPoints {
        PointSet set;
        std::vector<size_t> indices; // into the set's points
    };
    void loadFinished();
    // Lays the plot out on a pool thread with the current options (once the one running ends).
    void startLayout();
    void layoutFinished();
    void installLayout(PlotLayout layout);
    // Hands the next slice of points to the chart, or ends the installation.
    void fillStep();
    void finishInstall();
    QString titleText() const;
    QScatterSeries* addSeries(SeriesLayout series, const QString& name,
                              const std::function<void(QScatterSeries*)>& style);
    // Adds `series` to the chart on the current axes.
    void attach(QAbstractSeries* series);
    const PlotPoint* pointAt(QScatterSeries* series, const QPointF& point, PointSet* which) const;
    QString describe(const PlotPoint& p, PointSet which) const;
    QString pickFile(const QString& filter, const QString& suffix);

    PlotSources sources_;
    std::vector<std::unique_ptr<TableLoad>> loads_;
    std::shared_ptr<PlotData> unread_; // the sets read, before their first layout
    std::shared_ptr<const PlotData> data_;
    QFutureWatcher<PlotLayoutResult> layoutWatcher_;
    QString failure_;
    bool read_ = false; // every file read
    bool loaded_ = false;
    bool laidOut_ = false;
    PlotOptions shownOptions_;
    int colourParameter_ = -1;

    PlotView* view_ = nullptr;
    QCheckBox* logScale_ = nullptr;
    QComboBox* colourBy_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* detail_ = nullptr;
    QLabel* comparison_ = nullptr;
    std::vector<QScatterSeries*> allSeries_;
    // Series whose points reach the chart a slice per turn of the event loop.
    static constexpr qsizetype kFillSlice = 800;
    struct PendingFill {
        QScatterSeries* series;
        QList<QPointF> points;
        qsizetype shown;
    };
    std::vector<PendingFill> fills_;
    qsizetype firstSlice_ = kFillSlice; // points the installation's first turn may still take
    QScatterSeries* paretoSeries_ = nullptr;
    QScatterSeries* exactSeries_ = nullptr;
    QScatterSeries* selectedSeries_ = nullptr;
    QHash<QScatterSeries*, SeriesPoints> seriesPoints_;
    QString selectedText_;
    bool thinned_ = false;
    // The axes' ranges before any zoom, in plotted units.
    QPointF timeRange_, powerRange_;
};

// Opens a plot of `sources` inside `area`, in front of the others.
PlotWindow* openPlotWindow(class QMdiArea* area, const PlotSources& sources);

} // namespace corvida::ui
