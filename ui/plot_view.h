#pragma once
// A chart view that zooms and pans with the mouse: drag a rectangle to zoom into it, turn the
// wheel to zoom around the pointer, drag with the middle button (or Ctrl and the left button)
// to pan, right-click to zoom out.

#include <QChartView>

namespace corvida::ui {

class PlotView : public QChartView {
    Q_OBJECT
  public:
    explicit PlotView(QChart* chart, QWidget* parent = nullptr);

    // Zooms by `factor` (below 1: in) keeping the chart point under `at` (view coordinates)
    // where it is.
    void zoomAround(const QPointF& at, double factor);

  protected:
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    bool panning_ = false;
    QPointF lastPan_;
};

} // namespace corvida::ui
