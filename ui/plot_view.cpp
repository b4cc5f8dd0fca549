/*
 * Adds wheel zoom and drag panning to QChartView and leaves the rectangle and right-click zooms to
 * the base class. The press decides whether a drag is a pan; panning_ then keeps the moves and the
 * release that follow from the base class, which would otherwise handle them too.
 */
#include "plot_view.h"

#include <QMouseEvent>
#include <QWheelEvent>

namespace corvida::ui {

PlotView::PlotView(QChart* chart, QWidget* parent) : QChartView(chart, parent) {
    setRubberBand(QChartView::RectangleRubberBand);
    setRenderHint(QPainter::Antialiasing);
    setMouseTracking(true);
}

void PlotView::zoomAround(const QPointF& at, double factor) {
    const QRectF area = chart()->plotArea();
    const QPointF c = chart()->mapFromScene(mapToScene(at.toPoint()));
    if (!area.contains(c)) return;
    // Scales the distance from `c` to each edge: with left 0, width 100, `c` at 25 and factor 0.8,
    // the new left is 5 and the width 80, so `c` is still a quarter of the way across.
    QRectF zoomed(c.x() - (c.x() - area.left()) * factor, c.y() - (c.y() - area.top()) * factor,
                  area.width() * factor, area.height() * factor);
    chart()->zoomIn(zoomed);
}

void PlotView::wheelEvent(QWheelEvent* event) {
    // A wheel notch is 120 units; smaller turns round to 0 and are passed on.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) {
        event->ignore();
        return;
    }
    zoomAround(event->position(), steps > 0 ? 0.8 : 1.25);
    event->accept();
}

void PlotView::mousePressEvent(QMouseEvent* event) {
    const bool pan =
        event->button() == Qt::MiddleButton ||
        (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier));
    if (pan) {
        panning_ = true;
        lastPan_ = event->position();
        setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    QChartView::mousePressEvent(event);
}

void PlotView::mouseMoveEvent(QMouseEvent* event) {
    if (panning_) {
        const QPointF delta = event->position() - lastPan_;
        lastPan_ = event->position();
        // Widget y grows downwards but the chart scrolls upwards for a positive dy, so just x
        // changes sign.
        chart()->scroll(-delta.x(), delta.y());
        event->accept();
        return;
    }
    QChartView::mouseMoveEvent(event);
}

void PlotView::mouseReleaseEvent(QMouseEvent* event) {
    if (panning_) {
        panning_ = false;
        unsetCursor();
        event->accept();
        return;
    }
    QChartView::mouseReleaseEvent(event);
}

} // namespace corvida::ui
