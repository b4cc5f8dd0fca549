#include "plot_window.h"

#include <QChart>
#include <QChartView>
#include <QFile>
#include <QLabel>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QMdiArea>
#include <QScatterSeries>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvida::ui {

namespace {

const char* const kHint = "Point at a configuration to see it.";

// An axis over [low, high]: logarithmic when the values are positive and span at least a
// decade (voltage sweeps spread time and power over decades), else linear; with a margin so that
// points on the border stay visible.
QAbstractAxis* makeAxis(const QString& title, double low, double high) {
    QAbstractAxis* axis;
    if (low > 0 && high / low >= 10) {
        auto* log = new QLogValueAxis;
        log->setBase(10);
        log->setLabelFormat("%.3g");
        log->setMinorTickCount(8);
        log->setRange(low / 1.2, high * 1.2);
        axis = log;
    } else {
        auto* linear = new QValueAxis;
        linear->setLabelFormat("%.3g");
        double margin = (high - low) * 0.05;
        if (margin <= 0) margin = std::max(std::abs(high) * 0.05, 1e-12);
        // Times and powers are never negative: keep the axis from pretending otherwise.
        double from = low >= 0 ? std::max(0.0, low - margin) : low - margin;
        linear->setRange(from, high + margin);
        axis = linear;
    }
    axis->setTitleText(title);
    return axis;
}

} // namespace

PlotWindow::PlotWindow(const QString& repPath, QWidget* parent)
    : QMdiSubWindow(parent), repPath_(repPath) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Plot - %1").arg(repPath_));

    QFile file(repPath_);
    bool read = file.open(QIODevice::ReadOnly);
    if (read) {
        QByteArray bytes = file.readAll();
        table_ = parseReport(std::string_view(bytes.constData(), bytes.size()));
        points_ = timePowerPoints(table_);
        front_ = paretoFront(points_);
    }

    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    // Given the chart at construction: a chart view releases, not deletes, a chart it replaces.
    chartView_ = new QChartView(buildChart(), body);
    chartView_->setRenderHint(QPainter::Antialiasing);
    detail_ = new QLabel(body);
    detail_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    detail_->setWordWrap(true);
    detail_->setMargin(4);
    layout->addWidget(chartView_, 1);
    layout->addWidget(detail_);
    setWidget(body);

    if (!read)
        detail_->setText(
            tr("The file %1 could not be opened: %2.")
                .arg(repPath_.isEmpty() ? tr("(no name)") : repPath_, file.errorString()));
    else if (points_.empty())
        detail_->setText(tr("%1 holds no configuration to plot.").arg(repPath_));
    else
        detail_->setText(tr(kHint));
}

QChart* PlotWindow::buildChart() {
    auto* chart = new QChart;
    chart->setTitle(tr("Execution time against total power: %1 configurations, %2 Pareto-optimal")
                        .arg(points_.size())
                        .arg(front_.size()));
    chart->legend()->setAlignment(Qt::AlignBottom);

    allSeries_ = new QScatterSeries;
    allSeries_->setName(tr("Configurations"));
    allSeries_->setMarkerSize(7);
    allSeries_->setColor(QColor(120, 144, 176));
    allSeries_->setBorderColor(QColor(120, 144, 176));

    auto* frontLine = new QLineSeries;
    frontLine->setName(tr("Pareto front"));
    frontLine->setPen(QPen(QColor(200, 60, 40), 2));

    frontSeries_ = new QScatterSeries;
    frontSeries_->setName(tr("Pareto-optimal"));
    frontSeries_->setMarkerSize(11);
    frontSeries_->setColor(QColor(220, 70, 40));
    frontSeries_->setBorderColor(QColor(120, 30, 20));

    QList<QPointF> all;
    all.reserve(static_cast<qsizetype>(points_.size()));
    for (const TimePowerPoint& p : points_)
        all.append(QPointF(p.time, p.power));
    QList<QPointF> front;
    for (const TimePowerPoint& p : front_)
        front.append(QPointF(p.time, p.power));
    allSeries_->replace(all);
    frontLine->replace(front);
    frontSeries_->replace(front);

    chart->addSeries(allSeries_);
    chart->addSeries(frontLine);
    chart->addSeries(frontSeries_);

    double tMin = 0, tMax = 1, pMin = 0, pMax = 1;
    if (!points_.empty()) {
        auto [t0, t1] = std::minmax_element(points_.begin(), points_.end(),
                                            [](auto& a, auto& b) { return a.time < b.time; });
        auto [p0, p1] = std::minmax_element(points_.begin(), points_.end(),
                                            [](auto& a, auto& b) { return a.power < b.power; });
        tMin = t0->time, tMax = t1->time, pMin = p0->power, pMax = p1->power;
    }
    QAbstractAxis* timeAxis = makeAxis(tr("Time (s)"), tMin, tMax);
    QAbstractAxis* powerAxis = makeAxis(tr("Total power (W)"), pMin, pMax);
    chart->addAxis(timeAxis, Qt::AlignBottom);
    chart->addAxis(powerAxis, Qt::AlignLeft);
    for (QAbstractSeries* series : chart->series()) {
        series->attachAxis(timeAxis);
        series->attachAxis(powerAxis);
    }

    connect(allSeries_, &QScatterSeries::hovered, this, &PlotWindow::showPointDetails);
    connect(frontSeries_, &QScatterSeries::hovered, this, &PlotWindow::showPointDetails);
    return chart;
}

int PlotWindow::rowAt(const QPointF& point) const {
    int row = -1;
    double best = std::numeric_limits<double>::infinity();
    for (const TimePowerPoint& p : points_) {
        double dt = p.time - point.x(), dp = p.power - point.y();
        double distance = dt * dt + dp * dp;
        if (distance < best) {
            best = distance;
            row = p.row;
        }
    }
    return row;
}

void PlotWindow::showPointDetails(const QPointF& point, bool on) {
    int row = on ? rowAt(point) : -1;
    if (row < 0) {
        detail_->setText(tr(kHint));
        QToolTip::hideText();
        return;
    }
    QString text = QString::fromStdString(describeRow(table_, row));
    bool optimal = std::any_of(front_.begin(), front_.end(),
                               [row](const TimePowerPoint& p) { return p.row == row; });
    QString heading =
        optimal ? tr("Row %1 (Pareto-optimal)").arg(row + 1) : tr("Row %1").arg(row + 1);
    detail_->setText(heading + ": " + QString(text).replace('\n', ", "));
    QToolTip::showText(QCursor::pos(), heading + "\n" + text, chartView_);
}

PlotWindow* openPlotWindow(QMdiArea* area, const QString& repPath) {
    auto* window = new PlotWindow(repPath);
    area->addSubWindow(window);
    window->resize(area->width() * 3 / 4, area->height() * 3 / 4);
    window->show();
    area->setActiveSubWindow(window);
    return window;
}

} // namespace corvida::ui
