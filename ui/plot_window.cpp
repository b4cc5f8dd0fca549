/*
 * Takes a plot from its files to a finished chart and answers the pointer and the exports. Up to
 * three loads run side by side; when the last has ended, loadFinished collects their points and
 * startLayout has a pool thread arrange them. layoutFinished installs the result if it still fits
 * the chosen options, and otherwise starts another. installLayout rebuilds axes and series, then
 * fillStep hands over the remaining points in slices through the event loop until finishInstall
 * announces the plot. The chart is touched on the interface thread alone; the pool thread shares
 * just the point data.
 */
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
#include <QPromise>
#include <QPushButton>
#include <QScatterSeries>
#include <QSvgGenerator>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvida::ui {

namespace {

const char* const kHint = "Point at a configuration to see it; click to keep it. Drag a "
                          "rectangle or turn the wheel to zoom, drag with Ctrl or the middle "
                          "button to pan, right-click to zoom out.";

const QColor kAllColour(90, 120, 170, 150);
const QColor kParetoColour(205, 40, 30);
const QColor kExactColour(20, 120, 60);

// False when `path` does not exist; true when it does and `than` does not. Equal times count as
// new enough.
bool newerOrEqual(const QString& path, const QString& than) {
    const QFileInfo a(path), b(than);
    return a.exists() && (!b.exists() || a.lastModified() >= b.lastModified());
}

QString captionOf(int p) {
    return QString::fromUtf8(groupCaption(p).data(),
                             static_cast<qsizetype>(groupCaption(p).size()));
}

// The caller owns the axis until it is added to a chart. For a linear axis the range has to be set
// before applyNiceNumbers, which rounds that range and may widen it; installLayout reads the
// result back for the zoom reset.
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

// Call it after the series has joined the chart, since the legend has no marker for it before.
void hideFromLegend(QChart* chart, QAbstractSeries* series) {
    for (QLegendMarker* marker : chart->legend()->markers(series))
        marker->setVisible(false);
}

} // namespace

// run.rep.txt leads to run.par.txt and run.front.txt. A front older than its rep file is left out,
// as it may belong to earlier results. The par path is given without looking whether the file
// exists: loadFinished reports a failed load for the rep file alone. A path with another ending
// yields just the rep file.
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
    // Closing destroys the window, possibly in the middle of a layout, which the destructor has to
    // deal with.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Plot - %1").arg(mainFile()));

    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(6, 4, 6, 0);
    logScale_ = new QCheckBox(tr("Logarithmic axes"), body);
    colourBy_ = new QComboBox(body);
    // The items carry parameter numbers as data, with -1 for one colour as in PlotOptions, so
    // lookups do not depend on an item's position in the list.
    colourBy_->addItem(tr("One colour"), -1);
    colourBy_->setToolTip(tr("Colour the configurations by a parameter"));
    auto* reset = new QPushButton(tr("Reset Zoom"), body);
    auto* exportButton = new QToolButton(body);
    exportButton->setText(tr("Export"));
    exportButton->setPopupMode(QToolButton::InstantPopup);
    auto* exportMenu = new QMenu(exportButton);
    exportButton->setMenu(exportMenu);
    progress_ = new QProgressBar(body);
    // The same thousandths that layoutPlot reports.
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
    comparison_ = new QLabel(body);
    comparison_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    comparison_->setWordWrap(true);
    comparison_->setMargin(4);
    comparison_->hide();
    layout->addWidget(comparison_);
    detail_ = new QLabel(body);
    detail_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    detail_->setWordWrap(true);
    detail_->setMargin(4);
    // Room for two lines and the margin above and below, so that the chart keeps its height when
    // the text changes between one and two lines.
    detail_->setMinimumHeight(detail_->fontMetrics().lineSpacing() * 2 + 8);
    layout->addWidget(detail_);
    setWidget(body);

    connect(&layoutWatcher_, &QFutureWatcher<PlotLayoutResult>::progressValueChanged, progress_,
            &QProgressBar::setValue);
    // finished is delivered on this thread, so layoutFinished may work on widgets and chart
    // directly.
    connect(&layoutWatcher_, &QFutureWatcher<PlotLayoutResult>::finished, this,
            &PlotWindow::layoutFinished);
    connect(logScale_, &QCheckBox::toggled, this, &PlotWindow::setLogScale);
    connect(colourBy_, &QComboBox::currentIndexChanged, this,
            [this](int index) { setColourBy(colourBy_->itemData(index).toInt()); });
    connect(reset, &QPushButton::clicked, this, &PlotWindow::resetZoom);
    // The menu actions keep their own copies of this lambda, as the local one ends with the
    // constructor. An empty path means the dialog was cancelled and is no failure.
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

    // Puts three entries into loads_ in the order rep, par, front, with null for a missing path.
    // loadFinished uses the position as the index of the point set, so an entry must not be
    // skipped.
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
    detail_->setText(tr("Reading %1...").arg(mainFile()));
    // Without any file to read the plot is ready at once, but still after construction.
    QTimer::singleShot(0, this, &PlotWindow::loadFinished);
}

// Disconnected first, so that no layoutFinished reaches a window being destroyed. The cancel is
// heard the next time layoutPlot reports progress; after the wait no pool thread works for this
// window any more.
PlotWindow::~PlotWindow() {
    layoutWatcher_.disconnect(this);
    layoutWatcher_.cancel();
    layoutWatcher_.waitForFinished();
}

QChart* PlotWindow::chart() const {
    return view_->chart();
}

// A plot of an exact front alone has no rep file and goes by the name of its front file.
const QString& PlotWindow::mainFile() const {
    return sources_.rep.isEmpty() ? sources_.front : sources_.rep;
}

// Before the first layout has ended there is no data_, and callers get an empty set without having
// to check. It is static because a reference to it leaves the function.
const PlotSet& PlotWindow::set(PointSet which) const {
    static const PlotSet none;
    return data_ ? data_->set(which) : none;
}

// laidOut_ stays true while a layout for changed options is being worked out, so the running task
// and the options on show are checked as well.
bool PlotWindow::isLaidOut() const {
    return laidOut_ && !layoutWatcher_.isRunning() &&
           shownOptions_ == PlotOptions{logScale_->isChecked(), colourParameter_};
}

void PlotWindow::setComparison(const QString& text) {
    comparison_->setText(text);
    comparison_->setVisible(!text.isEmpty());
}

// Called for each load that ends and once by the timer from the constructor. The calls before the
// last load has ended return in the loop; read_ turns away those that come after the work is done.
void PlotWindow::loadFinished() {
    if (read_) return;
    for (const auto& load : loads_)
        if (load && !load->isFinished()) return;
    read_ = true;
    auto data = std::make_shared<PlotData>();
    // The points are moved out of the tables, not copied. A par or front file that gives no points
    // leaves its set as constructed, without a message.
    for (int i = 0; i < 3; ++i) {
        const TableLoad* load = loads_[static_cast<size_t>(i)].get();
        if (load && load->points())
            data->sets[i] = std::move(*load->points());
        else if (load && i == 0)
            failure_ = tr("The file %1 could not be opened: %2.").arg(load->path(), load->error());
    }
    // The tables go, the points stay; not from inside the signal of a load being deleted.
    QTimer::singleShot(0, this, [this] { loads_.clear(); });
    // unread_ is a handle through which the data may still be changed: the first layout task fills
    // in units and colour choices before anyone else sees it.
    unread_ = std::move(data);
    progress_->setValue(0);
    progress_->setFormat(tr("Arranging %p%"));
    startLayout();
}

void PlotWindow::startLayout() {
    // One layout at a time; the one that ends starts the next when the options changed.
    if (layoutWatcher_.isRunning()) return;
    // The move empties unread_, so one task alone analyses the data. Later tasks get data_, which
    // is const.
    std::shared_ptr<PlotData> unread = std::move(unread_);
    std::shared_ptr<const PlotData> data = data_;
    // Options may change while the files are still being read. Nothing is lost then: loadFinished
    // comes back here and the options are read at that moment.
    if (!unread && !data) return;
    const PlotOptions options{logScale_->isChecked(), colourParameter_};
    // During the first layout the bar is still showing from the loading; later ones need it back,
    // since finishInstall hides it.
    if (data_) progress_->show();
    layoutWatcher_.setFuture(
        QtConcurrent::run([unread, data, options](QPromise<PlotLayoutResult>& promise) {
            promise.setProgressRange(0, 1000);
            PlotLayoutResult result;
            // Must come before layoutPlot, which needs the unit scales. It runs here because it
            // walks every point.
            if (unread) analysePlotData(*unread);
            result.data = unread ? std::shared_ptr<const PlotData>(unread) : data;
            result.layout = layoutPlot(*result.data, options, [&](int permille) {
                // One callback serves both ways: it passes the progress to the watcher and, once
                // the future is cancelled, makes layoutPlot stop.
                promise.setProgressValue(permille);
                return !promise.isCanceled();
            });
            promise.addResult(std::move(result));
        }));
}

void PlotWindow::layoutFinished() {
    // A cancelled task can end without a result, and asking the watcher for one would then be an
    // error.
    if (layoutWatcher_.future().resultCount() == 0) return;
    PlotLayoutResult result = layoutWatcher_.result();
    // Tells the first layout from later ones, which bring back the same data; the colour choices
    // must be added to the box once only.
    const bool first = !data_;
    data_ = std::move(result.data);
    if (first) {
        for (int p : data_->colourChoices)
            colourBy_->addItem(captionOf(p), p);
        // A colouring asked for before the files were read, by a parameter that varies.
        const int index = colourBy_->findData(colourParameter_);
        // -1 finds the "One colour" item, so a negative index means a parameter that does not
        // vary. Falling back to one colour makes a layout coloured by it fail the comparison
        // below, and a new one starts. In the other branch the box signals setColourBy with the
        // value already set, which does nothing.
        if (index < 0)
            colourParameter_ = -1;
        else
            colourBy_->setCurrentIndex(index);
    }
    // A layout whose options changed meanwhile is not shown: the next one is.
    if (result.layout.complete &&
        result.layout.options == PlotOptions{logScale_->isChecked(), colourParameter_})
        installLayout(std::move(result.layout));
    else
        startLayout();
}

void PlotWindow::fillStep() {
    // Each step hands the chart one more slice of a series' points: it makes a graphics item
    // per point, and a few thousand at once would hold up the interface for a second.
    while (!fills_.empty() && fills_.front().shown >= fills_.front().points.size())
        fills_.erase(fills_.begin());
    // Also the way out for a small plot: when the first slice took every point, nothing was queued
    // and the installation ends in the first call.
    if (fills_.empty()) {
        finishInstall();
        return;
    }
    PendingFill& fill = fills_.front();
    // The minimum keeps the last slice from running past the end of the points.
    fill.shown = std::min(fill.points.size(), fill.shown + kFillSlice);
    // Replaces the series with a longer prefix, so `shown` is the number of points it holds.
    fill.series->replace(fill.points.first(fill.shown));
    // The zero timer returns to the event loop between slices, so that mouse and paint events get
    // their turn.
    QTimer::singleShot(0, this, &PlotWindow::fillStep);
}

// Ends each installation. laidOut is emitted every time, loaded just after the first; loaded_ is
// set before its signal so that a slot leading back here does not cause a second one.
void PlotWindow::finishInstall() {
    progress_->hide();
    laidOut_ = true;
    if (!loaded_) {
        // The failure goes first because a rep file that could not be opened also leaves the set
        // empty, and the other message would hide the reason.
        if (!failure_.isEmpty())
            detail_->setText(failure_);
        else if (!sources_.rep.isEmpty() && set(PointSet::All).points.empty())
            detail_->setText(tr("%1 holds no configuration to plot.").arg(sources_.rep));
        else
            detail_->setText(tr(kHint));
        loaded_ = true;
        emit loaded();
    }
    emit laidOut();
}

// Reads data_ and thinned_, so installLayout has to set them before asking for the title.
QString PlotWindow::titleText() const {
    const size_t all = set(PointSet::All).points.size();
    const size_t pareto = set(PointSet::Pareto).points.size();
    const QLocale locale;
    const QString file = QFileInfo(mainFile()).fileName();
    QString title = (all == 1 ? tr("%1: %2 configuration") : tr("%1: %2 configurations"))
                        .arg(file, locale.toString(qulonglong(all)));
    // A front is claimed only when a file lists one: the par file of an exploration, or the
    // front file of the exact front.
    if (pareto > 0)
        title += tr(", %1 Pareto-optimal").arg(locale.toString(qulonglong(pareto)));
    else if (!set(PointSet::Exact).present)
        title += tr(" (no front computed)");
    // Tests `present` and not the number of points, so an exact front that is present but empty is
    // shown with 0.
    if (set(PointSet::Exact).present)
        title += tr(", %1 on the exact front")
                     .arg(locale.toString(qulonglong(set(PointSet::Exact).points.size())));
    if (thinned_) title += tr(" - drawn thinned, one point per grid cell");
    return title;
}

// Takes the layout by value because its points and indices are moved into fills_ and
// seriesPoints_. The chart owns the series once attached.
QScatterSeries* PlotWindow::addSeries(SeriesLayout layout, const QString& name,
                                      const std::function<void(QScatterSeries*)>& style) {
    // Styled and filled before it joins the chart: the chart makes one graphics item per point
    // and remakes them all when the marker changes afterwards.
    auto* series = new QScatterSeries;
    series->setName(name);
    style(series);
    // The first slice of the installation is shared by every series; the rest follow.
    if (layout.points.size() > firstSlice_) {
        // If 3000 points are left of the first slice and the series has 5000, 3000 go in now and
        // fillStep adds the rest. With firstSlice_ at 0 a later series starts empty and is queued
        // whole; a smaller series takes just its own size off.
        series->replace(layout.points.first(firstSlice_));
        fills_.push_back({series, std::move(layout.points), firstSlice_});
        firstSlice_ = 0;
    } else {
        series->replace(layout.points);
        firstSlice_ -= layout.points.size();
    }
    // The chart reports coordinates, not rows. pointAt uses these indices to get back to the data,
    // and a series without an entry here has no details to show.
    seriesPoints_.insert(series, {layout.set, std::move(layout.indices)});
    attach(series);
    // The lambdas hold the raw series pointer; the connection goes when the series is deleted, so
    // it cannot outlive it.
    connect(series, &QScatterSeries::hovered, this,
            [this, series](const QPointF& p, bool on) { showPointDetails(series, p, on); });
    connect(series, &QScatterSeries::clicked, this,
            [this, series](const QPointF& p) { selectPoint(series, p); });
    return series;
}

// The order matters: a series can be attached only to axes of the chart it already belongs to. The
// axes must therefore have been added before this is called.
void PlotWindow::attach(QAbstractSeries* series) {
    chart()->addSeries(series);
    for (QAbstractAxis* axis : chart()->axes())
        series->attachAxis(axis);
}

void PlotWindow::installLayout(PlotLayout layout) {
    // From here until finishInstall the chart is partly filled, and isLaidOut answers false.
    laidOut_ = false;
    // The queued fills point at the old series. They must go before removeAllSeries deletes those,
    // or a fillStep still waiting in the event loop would write to a deleted series.
    fills_.clear();
    firstSlice_ = kFillSlice;
    QChart* c = chart();
    c->removeAllSeries();
    // removeAxis hands the axis back to the caller, hence the delete. axes() returns a list of its
    // own, so removing inside the loop does not disturb it.
    for (QAbstractAxis* axis : c->axes()) {
        c->removeAxis(axis);
        delete axis;
    }
    // The keys and pointers here refer to the series just deleted, and pointAt and selectPoint
    // must not find them.
    seriesPoints_.clear();
    allSeries_.clear();
    paretoSeries_ = exactSeries_ = selectedSeries_ = nullptr;
    const bool log = layout.options.log;
    const int colour = layout.options.colourParameter;
    thinned_ = layout.thinned;
    timeRange_ = layout.timeRange;
    powerRange_ = layout.powerRange;

    // The axes first, so that each series is placed once.
    QAbstractAxis* timeAxis = makeAxis(
        tr("Execution time (%1)").arg(QString::fromUtf8(data_->timeUnit.symbol)), timeRange_, log);
    QAbstractAxis* powerAxis = makeAxis(
        tr("Total power (%1)").arg(QString::fromUtf8(data_->powerUnit.symbol)), powerRange_, log);
    c->addAxis(timeAxis, Qt::AlignBottom);
    c->addAxis(powerAxis, Qt::AlignLeft);

    // Every configuration, in one colour or one series per value of the chosen parameter.
    const QLocale locale;
    const int n = static_cast<int>(layout.all.size());
    for (int k = 0; k < n; ++k) {
        SeriesLayout& group = layout.all[static_cast<size_t>(k)];
        QString name;
        if (colour < 0)
            name = tr("All configurations (%1)").arg(locale.toString(qulonglong(group.count)));
        else
            name = tr("%1 %2 (%3)")
                       .arg(captionOf(colour),
                            group.hasValue
                                ? QString::fromStdString(parameterValueLabel(colour, group.value))
                                : tr("unknown"))
                       .arg(group.count);
        // Runs from 0 for the first series to 1 for the last, turning the hue from blue to red:
        // three series get 0.66, 0.33 and 0. A single series would divide by zero without the
        // test.
        const double t = n > 1 ? double(k) / (n - 1) : 0.0;
        const QColor fill =
            colour < 0 ? kAllColour : QColor::fromHsvF(0.66f * float(1 - t), 0.8f, 0.85f, 0.7f);
        // The name was built beforehand, while the group still had its contents; the move leaves
        // it without points and indices.
        allSeries_.push_back(addSeries(std::move(group), name, [fill](QScatterSeries* s) {
            s->setColor(fill);
            s->setBorderColor(Qt::transparent);
            s->setMarkerSize(6);
        }));
    }

    // The front as the par file lists it, joined by time; hollow rings so that the configurations
    // beneath stay visible.
    if (layout.pareto.count > 0) {
        // The dashed line is a series of its own, as a scatter series does not join its points. It
        // takes the points before addSeries moves them away, and since it is not in seriesPoints_
        // it answers no hover or click.
        auto* line = new QLineSeries;
        line->setPen(QPen(kParetoColour.lighter(130), 1.2, Qt::DashLine));
        line->replace(layout.pareto.points);
        attach(line);
        hideFromLegend(c, line);
        // Copied out so that the legend text does not depend on a layout being moved in the same
        // call.
        const size_t count = layout.pareto.count;
        paretoSeries_ =
            addSeries(std::move(layout.pareto),
                      set(PointSet::Exact).present ? tr("Explore's Pareto-optimal (%1)").arg(count)
                                                   : tr("Pareto-optimal (%1)").arg(count),
                      [](QScatterSeries* s) {
                          s->setMarkerSize(11);
                          s->setBrush(Qt::NoBrush);
                          s->setPen(QPen(kParetoColour, 2));
                      });
    }
    if (layout.exact.count > 0) {
        const size_t count = layout.exact.count;
        exactSeries_ = addSeries(std::move(layout.exact), tr("Exact front (%1)").arg(count),
                                 [](QScatterSeries* s) {
                                     s->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
                                     s->setMarkerSize(15);
                                     s->setBrush(Qt::NoBrush);
                                     s->setPen(QPen(kExactColour, 1.5));
                                 });
    }
    // Empty until selectPoint puts a point in it. It joins the chart now so that a click has just
    // one point to replace.
    selectedSeries_ = new QScatterSeries;
    selectedSeries_->setMarkerSize(18);
    selectedSeries_->setBrush(Qt::NoBrush);
    selectedSeries_->setPen(QPen(Qt::black, 2));
    attach(selectedSeries_);
    hideFromLegend(c, selectedSeries_);

    c->setTitle(titleText());
    // Nice numbers may have widened the linear ranges: reset returns to these.
    if (auto* axis = qobject_cast<QValueAxis*>(timeAxis)) timeRange_ = {axis->min(), axis->max()};
    // The cast is null for a logarithmic axis, whose whole decades stay as layoutPlot gave them.
    if (auto* axis = qobject_cast<QValueAxis*>(powerAxis)) powerRange_ = {axis->min(), axis->max()};
    // Taken from the layout and not from the widgets, so isLaidOut can tell what is on show from
    // what is asked for.
    shownOptions_ = layout.options;
    // The marker of the former selection went with the old series, so its text goes too.
    if (!selectedText_.isEmpty()) {
        selectedText_.clear();
        detail_->setText(tr(kHint));
    }
    // Comes last because it may finish the installation at once and emit signals, whose receivers
    // should find ranges, title and options in place.
    fillStep();
}

// Serves callers and the check box alike. setChecked signals a change, which calls this again with
// the box already in the wanted state, so a layout is started once.
void PlotWindow::setLogScale(bool on) {
    if (logScale_->isChecked() != on) {
        logScale_->setChecked(on); // comes back here through the signal
        return;
    }
    startLayout();
}

void PlotWindow::setColourBy(int p) {
    if (p != colourParameter_) {
        // Stored before the box is changed: the box's signal then comes back with an equal value
        // and stops at the test above. Before the files are read the box does not list the
        // parameter yet; the value is kept and layoutFinished looks it up.
        colourParameter_ = p;
        const int index = colourBy_->findData(p);
        if (index >= 0 && index != colourBy_->currentIndex()) colourBy_->setCurrentIndex(index);
        startLayout();
    }
}

// zoomReset does nothing when the chart has been panned but not zoomed, so the ranges are set
// explicitly as well. Before the first layout there are no axes, hence the checks.
void PlotWindow::resetZoom() {
    chart()->zoomReset();
    const QList<QAbstractAxis*> horizontal = chart()->axes(Qt::Horizontal);
    const QList<QAbstractAxis*> vertical = chart()->axes(Qt::Vertical);
    if (!horizontal.isEmpty()) horizontal.first()->setRange(timeRange_.x(), timeRange_.y());
    if (!vertical.isEmpty()) vertical.first()->setRange(powerRange_.x(), powerRange_.y());
}

// Searches the drawn points of the series for the one nearest to `point`, given in axis units.
// Returns null for an unknown or empty series. The result points into data_ and is not the
// caller's to delete.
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
        const double dt = (p.time * data_->timeUnit.scale - point.x()) / tSpan;
        const double dp = (p.power * data_->powerUnit.scale - point.y()) / pSpan;
        const double distance = dt * dt + dp * dp;
        // The strict comparison lets the earlier of two equally near points win.
        if (distance < bestDistance) bestDistance = distance, best = &p;
    }
    if (which) *which = it->set;
    return best;
}

// Time and power are given in the units of the axes, while the energy, their product before
// scaling, gets a unit chosen for its own size.
QString PlotWindow::describe(const PlotPoint& p, PointSet which) const {
    const double energy = p.power * p.time;
    QString heading;
    switch (which) {
    case PointSet::All: heading = tr("Configuration (rep line %1)"); break;
    case PointSet::Pareto: heading = tr("Pareto-optimal (par line %1)"); break;
    case PointSet::Exact: heading = tr("Exact front (front line %1)"); break;
    }
    heading = heading.arg(p.row + 2); // the header is line 1
    QString text =
        tr("%1: time %2, power %3, energy %4")
            .arg(heading, QString::fromStdString(formatWithUnit(p.time, data_->timeUnit)),
                 QString::fromStdString(formatWithUnit(p.power, data_->powerUnit)),
                 QString::fromStdString(formatWithUnit(energy, energyUnit(energy))));
    if (p.hasConfiguration)
        text +=
            QStringLiteral("\n") + QString::fromStdString(describeConfiguration(p.configuration));
    return text;
}

void PlotWindow::showPointDetails(QScatterSeries* series, const QPointF& point, bool on) {
    PointSet which = PointSet::All;
    // Leaving a point and finding none take the same path: back to the kept selection, or to the
    // hint when there is none.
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

// Keeps the point's text so that showPointDetails can return to it after hovering elsewhere; it
// lasts until the next installLayout. A click that finds no point leaves the earlier selection
// alone.
void PlotWindow::selectPoint(QScatterSeries* series, const QPointF& point) {
    PointSet which = PointSet::All;
    const PlotPoint* p = pointAt(series, point, &which);
    if (!p) return;
    selectedText_ = describe(*p, which);
    // The marker goes to the scaled position of the data point itself, not to where the click
    // landed.
    if (selectedSeries_)
        selectedSeries_->replace(
            {QPointF(p->time * data_->timeUnit.scale, p->power * data_->powerUnit.scale)});
    detail_->setText(tr("Selected: ") + selectedText_);
}

QString PlotWindow::pickFile(const QString& filter, const QString& suffix) {
    QString folder = lastFolder();
    // completeBaseName drops just the last ending, so run.rep.txt suggests run.rep.png.
    const QString name = QFileInfo(mainFile()).completeBaseName() + QStringLiteral(".") + suffix;
    QString path = QFileDialog::getSaveFileName(
        this, tr("Export Plot"), folder.isEmpty() ? name : folder + QStringLiteral("/") + name,
        filter);
    if (path.isEmpty()) return path;
    // A name typed as "plot" becomes plot.png, while an ending the user typed is kept. The folder
    // is remembered only after a file was chosen.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".") + suffix;
    setLastFolder(QFileInfo(path).absolutePath());
    return path;
}

// Draws the view as it stands, zoom and pan included. The ending of the path decides: .svg in any
// case gives a drawing, everything else is written as PNG.
bool PlotWindow::exportImage(const QString& path) {
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        {
            // The inner block ends the painter and the generator before the file size is read
            // below, so that the output has been written out by then.
            QSvgGenerator svg;
            svg.setFileName(path);
            svg.setSize(view_->size());
            // A view box equal to the size makes one drawing unit one pixel of the view.
            svg.setViewBox(QRect(QPoint(0, 0), view_->size()));
            svg.setTitle(chart()->title());
            QPainter painter;
            if (!painter.begin(&svg)) return false;
            view_->render(&painter);
            painter.end();
        }
        // Rendering returns no result, so a file with contents serves as the sign of success.
        return QFileInfo(path).size() > 0;
    }
    return view_->grab().save(path, "PNG");
}

// Writes the points of the whole sets, whatever the zoom or the thinning shows.
bool PlotWindow::exportCsv(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const std::string csv =
        plotCsv(set(PointSet::All), set(PointSet::Pareto), set(PointSet::Exact));
    // A short write or an error differs from the full size and gives false. The flush belongs to
    // the test because buffered data may fail only when it reaches the disk.
    return file.write(csv.data(), static_cast<qint64>(csv.size())) ==
               static_cast<qint64>(csv.size()) &&
           file.flush();
}

// The area takes ownership of the window. It deletes itself when closed, so the returned pointer
// is good only until then.
PlotWindow* openPlotWindow(QMdiArea* area, const PlotSources& sources) {
    auto* window = new PlotWindow(sources);
    area->addSubWindow(window);
    window->resize(area->width() * 3 / 4, area->height() * 3 / 4);
    window->show();
    area->setActiveSubWindow(window);
    return window;
}

} // namespace corvida::ui
