#pragma once
// A child window that plots every configuration of a rep file as a point of execution time
// against total power, highlights the Pareto-optimal points and joins them, and shows the
// configuration of the point under the mouse.

#include "report_table.h"

#include <QMdiSubWindow>
#include <QPointF>

class QChart;
class QChartView;
class QLabel;
class QScatterSeries;

namespace corvida::ui {

class PlotWindow : public QMdiSubWindow {
    Q_OBJECT
  public:
    explicit PlotWindow(const QString& repPath, QWidget* parent = nullptr);

    const ReportTable& table() const { return table_; }
    const std::vector<TimePowerPoint>& points() const { return points_; }
    const std::vector<TimePowerPoint>& front() const { return front_; }
    QChartView* chartView() const { return chartView_; }
    QScatterSeries* allSeries() const { return allSeries_; }
    QScatterSeries* frontSeries() const { return frontSeries_; }
    // The line under the chart: the hovered point's configuration, or a hint.
    QLabel* detailLabel() const { return detail_; }

    // Shows the configuration of the plotted point at (time, power), or the hint when `on` is
    // false. Connected to the series' hover signals.
    void showPointDetails(const QPointF& point, bool on);

  private:
    QChart* buildChart();
    // Row of the plotted point nearest to `point`, or -1 when nothing is plotted.
    int rowAt(const QPointF& point) const;

    QString repPath_;
    ReportTable table_;
    std::vector<TimePowerPoint> points_;
    std::vector<TimePowerPoint> front_;
    QChartView* chartView_ = nullptr;
    QScatterSeries* allSeries_ = nullptr;
    QScatterSeries* frontSeries_ = nullptr;
    QLabel* detail_ = nullptr;
};

// Opens a plot of `repPath` inside `area`, in front of the others.
PlotWindow* openPlotWindow(class QMdiArea* area, const QString& repPath);

} // namespace corvida::ui
