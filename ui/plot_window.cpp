#include "plot_window.h"

#include "plot_view.h"
#include "table_load.h"
#include "workbench_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QLogValueAxis>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScatterSeries>
#include <QSvgGenerator>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_set>

namespace corvida::ui {

namespace {

const char* const kHint = "Point at a configuration to see it; click to keep it. Drag a "
                          "rectangle or turn the wheel to zoom, drag with Ctrl or the middle "
                          "button to pan, right-click to zoom out.";

// The chart keeps one graphics item per point and slows down badly beyond some thousands of
// them: above this many, the configurations are thinned to one point per cell of a grid over
// the plotted ranges (the legend and the title still count every configuration).
constexpr size_t kMaxDrawnPoints = 8000;

const QColor kAllColour(90, 120, 170, 150);
const QColor kParetoColour(205, 40, 30);
const QColor kExactColour(20, 120, 60);

bool newerOrEqual(const QString& path, const QString& than) {
    const QFileInfo a(path), b(than);
    return a.exists() && (!b.exists() || a.lastModified() >= b.lastModified());
}

double plotted(double v, bool log) {
    return log ? std::log10(v) : v;
}

// Ranges of an axis: linear with a margin and round ends, or whole decades.
QPointF axisRange(double low, double high, bool log) {
    if (!(low <= high)) return {0, 1};
    if (log) {
        const double from = std::pow(10.0, std::floor(std::log10(low)));
        double to = std::pow(10.0, std::ceil(std::log10(high)));
        if (to <= from) to = from * 10;
        return {from, to};
    }
    double margin = (high - low) * 0.05;
    if (margin <= 0) margin = std::max(std::abs(high) * 0.05, 1e-12);
    // Times and powers are never negative: keep the axis from pretending otherwise.
    const double from = low >= 0 ? std::max(0.0, low - margin) : low - margin;
    return {from, high + margin};
}

QAbstractAxis* makeAxis(const QString& title, QPointF range, bool log) {
    QAbstractAxis* axis;
    if (log) {
        auto* logAxis = new QLogValueAxis;
        logAxis->setBase(10);
        logAxis->setLabelFormat(QStringLiteral("%g"));
        logAxis->setMinorTickCount(8);
        logAxis->setRange(range.x(), range.y());
        axis = logAxis;
    } else {
        auto* linear = new QValueAxis;
        linear->setRange(range.x(), range.y());
        linear->applyNiceNumbers(); // round ticks
        linear->setLabelFormat(QStringLiteral("%g"));
        linear->setMinorTickCount(1);
        axis = linear;
    }
    axis->setTitleText(title);
    return axis;
}

void hideFromLegend(QChart* chart, QAbstractSeries* series) {
    for (QLegendMarker* marker : chart->legend()->markers(series))
        marker->setVisible(false);
}

} // namespace

PlotSources plotSourcesFor(const QString& repPath) {
    PlotSources sources;
    sources.rep = repPath;
    const QString suffix = QStringLiteral(".rep.txt");
    if (!repPath.endsWith(suffix)) return sources;
    const QString base = repPath.left(repPath.size() - suffix.size());
    sources.par = base + QStringLiteral(".par.txt");
    const QString front = base + QStringLiteral(".front.txt");
    if (newerOrEqual(front, repPath)) sources.front = front;
    return sources;
}

PlotWindow::PlotWindow(const PlotSources& sources, QWidget* parent)
    : QMdiSubWindow(parent), sources_(sources) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Plot - %1").arg(sources_.rep));

    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(6, 4, 6, 0);
    logScale_ = new QCheckBox(tr("Logarithmic axes"), body);
    colourBy_ = new QComboBox(body);
    colourBy_->addItem(tr("One colour"), -1);
    colourBy_->setToolTip(tr("Colour the configurations by a parameter"));
    auto* reset = new QPushButton(tr("Reset Zoom"), body);
    auto* exportButton = new QToolButton(body);
    exportButton->setText(tr("Export"));
    exportButton->setPopupMode(QToolButton::InstantPopup);
    auto* exportMenu = new QMenu(exportButton);
    exportButton->setMenu(exportMenu);
    progress_ = new QProgressBar(body);
    progress_->setRange(0, 1000);
    progress_->setMaximumWidth(200);
    bar->addWidget(logScale_);
    bar->addWidget(new QLabel(tr("Colour by:"), body));
    bar->addWidget(colourBy_);
    bar->addWidget(reset);
    bar->addWidget(exportButton);
    bar->addStretch();
    bar->addWidget(progress_);
    layout->addLayout(bar);

    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignBottom);
    QFont legendFont = chart->legend()->font();
    legendFont.setPointSizeF(legendFont.pointSizeF() * 0.9);
    chart->legend()->setFont(legendFont);
    chart->setTitle(tr("Reading the results..."));
    view_ = new PlotView(chart, body);
    layout->addWidget(view_, 1);
    detail_ = new QLabel(body);
    detail_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    detail_->setWordWrap(true);
    detail_->setMargin(4);
    detail_->setMinimumHeight(detail_->fontMetrics().lineSpacing() * 2 + 8);
    layout->addWidget(detail_);
    setWidget(body);

    connect(logScale_, &QCheckBox::toggled, this, &PlotWindow::setLogScale);
    connect(colourBy_, &QComboBox::currentIndexChanged, this,
            [this](int index) { setColourBy(colourBy_->itemData(index).toInt()); });
    connect(reset, &QPushButton::clicked, this, &PlotWindow::resetZoom);
    auto exportTo = [this](const QString& filter, const QString& suffix, bool csv) {
        const QString path = pickFile(filter, suffix);
        if (path.isEmpty()) return;
        if (!(csv ? exportCsv(path) : exportImage(path)))
            QMessageBox::warning(this, windowTitle(), tr("%1 could not be written.").arg(path));
    };
    exportMenu->addAction(tr("Image (PNG)..."), this, [exportTo] {
        exportTo(tr("PNG images (*.png)"), QStringLiteral("png"), false);
    });
    exportMenu->addAction(tr("Drawing (SVG)..."), this, [exportTo] {
        exportTo(tr("SVG drawings (*.svg)"), QStringLiteral("svg"), false);
    });
    exportMenu->addAction(tr("Data (CSV)..."), this,
                          [=] { exportTo(tr("CSV files (*.csv)"), QStringLiteral("csv"), true); });

    for (const QString& path : {sources_.rep, sources_.par, sources_.front}) {
        if (path.isEmpty()) {
            loads_.push_back(nullptr);
            continue;
        }
        auto load = std::make_unique<TableLoad>(path, TableLoad::Keep::Points);
        // The rep file is the large one: its progress is the plot's.
        if (loads_.empty())
            connect(load.get(), &TableLoad::progress, progress_, &QProgressBar::setValue);
        connect(load.get(), &TableLoad::finished, this, &PlotWindow::loadFinished);
        loads_.push_back(std::move(load));
    }
    detail_->setText(tr("Reading %1...").arg(sources_.rep));
    // Without any file to read the plot is ready at once, but still after construction.
    QTimer::singleShot(0, this, &PlotWindow::loadFinished);
}

PlotWindow::~PlotWindow() = default;

QChart* PlotWindow::chart() const {
    return view_->chart();
}

void PlotWindow::loadFinished() {
    if (loaded_) return;
    for (const auto& load : loads_)
        if (load && !load->isFinished()) return;
    QString failure;
    for (int i = 0; i < 3; ++i) {
        const TableLoad* load = loads_[static_cast<size_t>(i)].get();
        if (load && load->points())
            sets_[i] = std::move(*load->points());
        else if (load && i == 0)
            failure = tr("The file %1 could not be opened: %2.").arg(load->path(), load->error());
    }
    // The tables go, the points stay; not from inside the signal of a load being deleted.
    QTimer::singleShot(0, this, [this] { loads_.clear(); });
    progress_->hide();

    double longest = 0, strongest = 0;
    for (const PlotSet& set : sets_)
        for (const PlotPoint& p : set.points)
            longest = std::max(longest, p.time), strongest = std::max(strongest, p.power);
    timeUnit_ = timeUnit(longest);
    powerUnit_ = powerUnit(strongest);

    // Colour choices: the parameters that take more than one value among the configurations.
    for (int p = 0; p < kParameterCount; ++p) {
        std::unordered_set<int32_t> values;
        for (const PlotPoint& point : set(PointSet::All).points)
            if (point.hasConfiguration && values.insert(point.configuration[p]).second &&
                values.size() > 1)
                break;
        if (values.size() > 1)
            colourBy_->addItem(QString::fromUtf8(groupCaption(p).data(),
                                                 static_cast<qsizetype>(groupCaption(p).size())),
                               p);
    }

    buildChart();
    if (!failure.isEmpty())
        detail_->setText(failure);
    else if (set(PointSet::All).points.empty())
        detail_->setText(tr("%1 holds no configuration to plot.").arg(sources_.rep));
    else
        detail_->setText(tr(kHint));
    loaded_ = true;
    emit loaded();
}

void PlotWindow::buildChart() {
    const size_t all = set(PointSet::All).points.size();
    const size_t pareto = set(PointSet::Pareto).points.size();
    const QLocale locale;
    QString title = (all == 1 ? tr("%1: %2 configuration") : tr("%1: %2 configurations"))
                        .arg(QFileInfo(sources_.rep).fileName(), locale.toString(qulonglong(all)));
    // A front is claimed only when a file lists one: the par file of an exploration, or the
    // front file of the exact front.
    if (pareto > 0)
        title += tr(", %1 Pareto-optimal").arg(locale.toString(qulonglong(pareto)));
    else
        title += tr(" (no front computed)");
    if (set(PointSet::Exact).present)
        title += tr(", %1 on the exact front")
                     .arg(locale.toString(qulonglong(set(PointSet::Exact).points.size())));
    chartTitle_ = title;
    rebuildSeries();
}

QScatterSeries* PlotWindow::addPoints(PointSet which, const std::vector<size_t>& indices,
                                      const QString& name) {
    const bool log = logScale_->isChecked();
    const PlotSet& s = set(which);
    std::vector<size_t> drawn;
    // Every series of the configurations gets an equal share of the budget.
    const size_t budget = kMaxDrawnPoints / std::max<size_t>(1, allShares_);
    const auto cellsPerSide = static_cast<int64_t>(std::sqrt(double(budget)));
    if (which != PointSet::All || indices.size() <= budget) {
        drawn = indices;
    } else {
        thinned_ = true;
        // One point per cell of a grid over the plotted ranges.
        const double t0 = plotted(timeRange_.x(), log), t1 = plotted(timeRange_.y(), log);
        const double p0 = plotted(powerRange_.x(), log), p1 = plotted(powerRange_.y(), log);
        std::unordered_set<int64_t> cells;
        for (size_t i : indices) {
            const PlotPoint& p = s.points[i];
            const auto cx = static_cast<int64_t>((plotted(p.time * timeUnit_.scale, log) - t0) /
                                                 (t1 - t0) * cellsPerSide);
            const auto cy = static_cast<int64_t>((plotted(p.power * powerUnit_.scale, log) - p0) /
                                                 (p1 - p0) * cellsPerSide);
            if (cells.insert(cx * (cellsPerSide + 1) + cy).second) drawn.push_back(i);
        }
    }
    auto* series = new QScatterSeries;
    series->setName(name);
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(drawn.size()));
    for (size_t i : drawn)
        points.append(
            QPointF(s.points[i].time * timeUnit_.scale, s.points[i].power * powerUnit_.scale));
    series->replace(points);
    seriesPoints_.insert(series, {which, std::move(drawn)});
    chart()->addSeries(series);
    connect(series, &QScatterSeries::hovered, this,
            [this, series](const QPointF& p, bool on) { showPointDetails(series, p, on); });
    connect(series, &QScatterSeries::clicked, this,
            [this, series](const QPointF& p) { selectPoint(series, p); });
    return series;
}

void PlotWindow::rebuildSeries() {
    QChart* c = chart();
    c->removeAllSeries();
    for (QAbstractAxis* axis : c->axes()) {
        c->removeAxis(axis);
        delete axis;
    }
    seriesPoints_.clear();
    allSeries_.clear();
    thinned_ = false;
    paretoSeries_ = exactSeries_ = selectedSeries_ = nullptr;

    const bool log = logScale_->isChecked();
    double tMin = std::numeric_limits<double>::infinity(), tMax = -tMin, pMin = tMin, pMax = -tMin;
    for (const PlotSet& s : sets_)
        for (const PlotPoint& p : s.points) {
            const double t = p.time * timeUnit_.scale, w = p.power * powerUnit_.scale;
            if (log && (t <= 0 || w <= 0)) continue; // no place on a logarithmic axis
            tMin = std::min(tMin, t), tMax = std::max(tMax, t);
            pMin = std::min(pMin, w), pMax = std::max(pMax, w);
        }
    timeRange_ = axisRange(tMin, tMax, log);
    powerRange_ = axisRange(pMin, pMax, log);

    // Every configuration, in one colour or one series per value of the chosen parameter.
    const std::vector<PlotPoint>& points = set(PointSet::All).points;
    allShares_ = 1;
    if (colourParameter_ < 0) {
        std::vector<size_t> indices(points.size());
        for (size_t i = 0; i < indices.size(); ++i)
            indices[i] = i;
        QScatterSeries* s = addPoints(
            PointSet::All, indices,
            tr("All configurations (%1)").arg(QLocale().toString(qulonglong(points.size()))));
        s->setColor(kAllColour);
        s->setBorderColor(Qt::transparent);
        s->setMarkerSize(6);
        allSeries_.push_back(s);
    } else {
        std::map<int32_t, std::vector<size_t>> groups;
        for (size_t i = 0; i < points.size(); ++i)
            groups[points[i].hasConfiguration ? points[i].configuration[colourParameter_]
                                              : std::numeric_limits<int32_t>::min()]
                .push_back(i);
        allShares_ = groups.size();
        const QString caption = QString::fromUtf8(groupCaption(colourParameter_).data(),
                                                  qsizetype(groupCaption(colourParameter_).size()));
        int k = 0;
        const int n = static_cast<int>(groups.size());
        for (const auto& [value, indices] : groups) {
            const QString label =
                value == std::numeric_limits<int32_t>::min()
                    ? tr("unknown")
                    : QString::fromStdString(parameterValueLabel(colourParameter_, value));
            QScatterSeries* s = addPoints(PointSet::All, indices,
                                          tr("%1 %2 (%3)").arg(caption, label).arg(indices.size()));
            const double t = n > 1 ? double(k) / (n - 1) : 0.0;
            s->setColor(QColor::fromHsvF(0.66f * float(1 - t), 0.8f, 0.85f, 0.7f));
            s->setBorderColor(Qt::transparent);
            s->setMarkerSize(6);
            allSeries_.push_back(s);
            ++k;
        }
    }

    // The front as the par file lists it, joined by time; hollow rings so that the configurations
    // beneath stay visible.
    const std::vector<PlotPoint>& front = set(PointSet::Pareto).points;
    if (!front.empty()) {
        std::vector<size_t> byTime(front.size());
        for (size_t i = 0; i < byTime.size(); ++i)
            byTime[i] = i;
        std::stable_sort(byTime.begin(), byTime.end(),
                         [&](size_t a, size_t b) { return front[a].time < front[b].time; });
        auto* line = new QLineSeries;
        QList<QPointF> linePoints;
        for (size_t i : byTime)
            linePoints.append(
                QPointF(front[i].time * timeUnit_.scale, front[i].power * powerUnit_.scale));
        line->replace(linePoints);
        line->setPen(QPen(kParetoColour.lighter(130), 1.2, Qt::DashLine));
        c->addSeries(line);
        hideFromLegend(c, line);
        paretoSeries_ =
            addPoints(PointSet::Pareto, byTime, tr("Pareto-optimal (%1)").arg(front.size()));
        paretoSeries_->setMarkerSize(11);
        paretoSeries_->setBrush(Qt::NoBrush);
        paretoSeries_->setPen(QPen(kParetoColour, 2));
    }
    const std::vector<PlotPoint>& exact = set(PointSet::Exact).points;
    if (!exact.empty()) {
        std::vector<size_t> indices(exact.size());
        for (size_t i = 0; i < indices.size(); ++i)
            indices[i] = i;
        exactSeries_ =
            addPoints(PointSet::Exact, indices, tr("Exact front (%1)").arg(exact.size()));
        exactSeries_->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
        exactSeries_->setMarkerSize(15);
        exactSeries_->setBrush(Qt::NoBrush);
        exactSeries_->setPen(QPen(kExactColour, 1.5));
    }
    selectedSeries_ = new QScatterSeries;
    selectedSeries_->setMarkerSize(18);
    selectedSeries_->setBrush(Qt::NoBrush);
    selectedSeries_->setPen(QPen(Qt::black, 2));
    c->addSeries(selectedSeries_);
    hideFromLegend(c, selectedSeries_);

    QAbstractAxis* timeAxis = makeAxis(
        tr("Execution time (%1)").arg(QString::fromUtf8(timeUnit_.symbol)), timeRange_, log);
    QAbstractAxis* powerAxis = makeAxis(
        tr("Total power (%1)").arg(QString::fromUtf8(powerUnit_.symbol)), powerRange_, log);
    c->addAxis(timeAxis, Qt::AlignBottom);
    c->addAxis(powerAxis, Qt::AlignLeft);
    for (QAbstractSeries* series : c->series()) {
        series->attachAxis(timeAxis);
        series->attachAxis(powerAxis);
    }
    QString title = chartTitle_;
    if (thinned_) title += tr(" - drawn thinned, one point per grid cell");
    c->setTitle(title);
    // Nice numbers may have widened the linear ranges: reset returns to these.
    if (auto* axis = qobject_cast<QValueAxis*>(timeAxis)) timeRange_ = {axis->min(), axis->max()};
    if (auto* axis = qobject_cast<QValueAxis*>(powerAxis)) powerRange_ = {axis->min(), axis->max()};
}

void PlotWindow::setLogScale(bool on) {
    if (logScale_->isChecked() != on) {
        logScale_->setChecked(on); // comes back here through the signal
        return;
    }
    if (loaded_) rebuildSeries();
}

void PlotWindow::setColourBy(int p) {
    if (p != colourParameter_) {
        colourParameter_ = p;
        const int index = colourBy_->findData(p);
        if (index >= 0 && index != colourBy_->currentIndex()) colourBy_->setCurrentIndex(index);
        if (loaded_) rebuildSeries();
    }
}

void PlotWindow::resetZoom() {
    chart()->zoomReset();
    const QList<QAbstractAxis*> horizontal = chart()->axes(Qt::Horizontal);
    const QList<QAbstractAxis*> vertical = chart()->axes(Qt::Vertical);
    if (!horizontal.isEmpty()) horizontal.first()->setRange(timeRange_.x(), timeRange_.y());
    if (!vertical.isEmpty()) vertical.first()->setRange(powerRange_.x(), powerRange_.y());
}

const PlotPoint* PlotWindow::pointAt(QScatterSeries* series, const QPointF& point,
                                     PointSet* which) const {
    auto it = seriesPoints_.find(series);
    if (it == seriesPoints_.end() || it->indices.empty()) return nullptr;
    const PlotSet& s = set(it->set);
    // Nearest in units of the axes' spans, so that time and power weigh alike.
    const double tSpan = std::max(timeRange_.y() - timeRange_.x(), 1e-300);
    const double pSpan = std::max(powerRange_.y() - powerRange_.x(), 1e-300);
    const PlotPoint* best = nullptr;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (size_t i : it->indices) {
        const PlotPoint& p = s.points[i];
        const double dt = (p.time * timeUnit_.scale - point.x()) / tSpan;
        const double dp = (p.power * powerUnit_.scale - point.y()) / pSpan;
        const double distance = dt * dt + dp * dp;
        if (distance < bestDistance) bestDistance = distance, best = &p;
    }
    if (which) *which = it->set;
    return best;
}

QString PlotWindow::describe(const PlotPoint& p, PointSet which) const {
    const double energy = p.power * p.time;
    QString heading;
    switch (which) {
    case PointSet::All: heading = tr("Configuration (rep line %1)"); break;
    case PointSet::Pareto: heading = tr("Pareto-optimal (par line %1)"); break;
    case PointSet::Exact: heading = tr("Exact front (front line %1)"); break;
    }
    heading = heading.arg(p.row + 2); // the header is line 1
    QString text = tr("%1: time %2, power %3, energy %4")
                       .arg(heading, QString::fromStdString(formatWithUnit(p.time, timeUnit_)),
                            QString::fromStdString(formatWithUnit(p.power, powerUnit_)),
                            QString::fromStdString(formatWithUnit(energy, energyUnit(energy))));
    if (p.hasConfiguration)
        text +=
            QStringLiteral("\n") + QString::fromStdString(describeConfiguration(p.configuration));
    return text;
}

void PlotWindow::showPointDetails(QScatterSeries* series, const QPointF& point, bool on) {
    PointSet which = PointSet::All;
    const PlotPoint* p = on ? pointAt(series, point, &which) : nullptr;
    if (!p) {
        detail_->setText(selectedText_.isEmpty() ? tr(kHint) : tr("Selected: ") + selectedText_);
        QToolTip::hideText();
        return;
    }
    const QString text = describe(*p, which);
    detail_->setText(text);
    QToolTip::showText(QCursor::pos(), text, view_);
}

void PlotWindow::selectPoint(QScatterSeries* series, const QPointF& point) {
    PointSet which = PointSet::All;
    const PlotPoint* p = pointAt(series, point, &which);
    if (!p) return;
    selectedText_ = describe(*p, which);
    if (selectedSeries_)
        selectedSeries_->replace({QPointF(p->time * timeUnit_.scale, p->power * powerUnit_.scale)});
    detail_->setText(tr("Selected: ") + selectedText_);
}

QString PlotWindow::pickFile(const QString& filter, const QString& suffix) {
    QString folder = lastFolder();
    const QString name = QFileInfo(sources_.rep).completeBaseName() + QStringLiteral(".") + suffix;
    QString path = QFileDialog::getSaveFileName(
        this, tr("Export Plot"), folder.isEmpty() ? name : folder + QStringLiteral("/") + name,
        filter);
    if (path.isEmpty()) return path;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".") + suffix;
    setLastFolder(QFileInfo(path).absolutePath());
    return path;
}

bool PlotWindow::exportImage(const QString& path) {
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        {
            QSvgGenerator svg;
            svg.setFileName(path);
            svg.setSize(view_->size());
            svg.setViewBox(QRect(QPoint(0, 0), view_->size()));
            svg.setTitle(chart()->title());
            QPainter painter;
            if (!painter.begin(&svg)) return false;
            view_->render(&painter);
            painter.end();
        }
        return QFileInfo(path).size() > 0;
    }
    return view_->grab().save(path, "PNG");
}

bool PlotWindow::exportCsv(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const std::string csv =
        plotCsv(set(PointSet::All), set(PointSet::Pareto), set(PointSet::Exact));
    return file.write(csv.data(), static_cast<qint64>(csv.size())) ==
               static_cast<qint64>(csv.size()) &&
           file.flush();
}

PlotWindow* openPlotWindow(QMdiArea* area, const PlotSources& sources) {
    auto* window = new PlotWindow(sources);
    area->addSubWindow(window);
    window->resize(area->width() * 3 / 4, area->height() * 3 / 4);
    window->show();
    area->setActiveSubWindow(window);
    return window;
}

} // namespace corvida::ui
