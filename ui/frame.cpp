/*
 * Runs the main window: its menus load a C or assembly program, choose parameter values, and
 * start, watch and stop a simulation, an exploration or an exact front search. The three jobs
 * share one loader, which holds the selection, the progress counters and the result paths, and one
 * job runs at a time. A start claims files, asks about warnings, then launches the job and a
 * timer; from there timerTick drives progress, notices the end by polling and opens the results.
 * The flags in runFlags_ carry the kind of job from the start to that last tick, so they must be
 * cleared after the windows are opened.
 */
#include "frame.h"

#include "app_info.h"
#include "core/image_summary.h"
#include "core/loader.h"
#include "core/selection_checks.h"
#include "core/simulate_job.h"
#include "core/source_file.h"
#include "core/space_count.h"
#include "explorer/explore_job.h"
#include "explorer/front_compare.h"
#include "explorer/front_job.h"
#include "job_window.h"
#include "menu_commands.h"
#include "parameter_dialog.h"
#include "result_window.h"
#include "source_dialog.h"
#include "window_layout.h"
#include "workbench_settings.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QSettings>
#include <QStatusBar>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace corvida::ui {

namespace {

// The narrowest the panes may be; each also widens to its longest text.
constexpr int kPaneWidths[4] = {0, 100, 100, 250};

// restoreSettings and saveSettings share these keys; changing one makes a layout stored under the
// old key unreachable.
const char* const kGeometryKey = "frame/geometry";
const char* const kStateKey = "frame/state";

QString appTitle() {
    return QString::fromUtf8(kApplicationTitle);
}

// "42 s", "3:07", "1:02:03".
QString duration(double seconds) {
    // Rounding comes before the unit is chosen, so 59.6 seconds becomes 60 and prints as "1:00",
    // not as "60 s".
    const auto s = static_cast<long long>(seconds + 0.5);
    if (s < 60) return QObject::tr("%1 s").arg(s);
    if (s < 3600) return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
    // 3723 seconds give 3723 / 3600 = 1 hour, 62 % 60 = 2 minutes and 3 seconds, so "1:02:03";
    // minutes and seconds are padded to two digits, hours are not.
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Searches the first `count` entries, so an empty list holds no value and gives false.
bool isSelectedValue(const ValueList& list, int32_t value) {
    return std::find(list.values, list.values + list.count, value) != list.values + list.count;
}

// The length is passed along because a string_view need not end in a null character.
QString captionText(int p) {
    const std::string_view caption = groupCaption(p);
    return QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
}

} // namespace

// The jobs are built from *loader_, so loader_ has to be declared before them in the class:
// members are initialised in declaration order, whatever the order written here.
Frame::Frame(const std::string& directory, QWidget* parent)
    : QMainWindow(parent), loader_(std::make_unique<Loader>(directory)),
      simulateJob_(std::make_unique<SimulateJob>(*loader_)),
      exploreJob_(std::make_unique<ExploreJob>(*loader_)),
      frontJob_(std::make_unique<FrontJob>(*loader_)) {
    // The interface keeps the processor when it needs it; the command line's jobs do not yield.
    simulateJob_->setLowPriority(true);
    exploreJob_->setLowPriority(true);
    frontJob_->setLowPriority(true);
    setWindowTitle(appTitle());
    mdiArea_ = new QMdiArea(this);
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea_);
    // The menus connect straight to mdiArea_, so the area must exist by now.
    createMenus();
    createStatusBar();

    jobTimer_.setObjectName(QString::number(kJobTimerId));
    jobTimer_.setInterval(kJobTimerPeriodMs);
    connect(&jobTimer_, &QTimer::timeout, this, &Frame::timerTick);
    // Needs the menus in place, since it uses the registered actions without testing for null.
    updateCommandStates();
}

Frame::~Frame() {
    // The jobs' work uses the loader: their destructors stop and join their threads first.
    simulateJob_.reset();
    exploreJob_.reset();
    frontJob_.reset();
    loader_.reset();
}

// Creates a menu entry and registers it in commands_ under its id, which is how command() and
// updateCommandStates find it later. Ids must be distinct: a second action with the same id would
// take the first one's place in the map. The handler takes no argument, so a checkable command has
// to read its state from the action.
QAction* Frame::addCommand(QMenu* menu, const QString& text, int id, const QString& tip,
                           void (Frame::*handler)()) {
    QAction* action = menu->addAction(text);
    action->setProperty("commandId", id);
    action->setObjectName(QString::number(id));
    action->setStatusTip(tip);
    connect(action, &QAction::triggered, this, handler);
    commands_[id] = action;
    return action;
}

void Frame::createMenus() {
    QMenu* commandMenu = menuBar()->addMenu(tr("&Command"));
    addCommand(commandMenu, tr("Load Application..."), LoadApplicationCommand,
               tr("Compile and assemble a C application"), &Frame::loadApplication);
    addCommand(commandMenu, tr("Set Parameter..."), SetParameterCommand,
               tr("Choose the parameter values to simulate or explore"), &Frame::setParameters);
    commandMenu->addSeparator();
    addCommand(commandMenu, tr("Abort"), AbortCommand, tr("Stop the running job"),
               &Frame::abortJob);
    addCommand(commandMenu, tr("Simulate"), SimulateCommand,
               tr("Simulate every configuration of the selection"), &Frame::simulate);
    addCommand(commandMenu, tr("Explore"), ExploreCommand,
               tr("Find the Pareto-optimal configurations of the selection"), &Frame::explore);
    addCommand(commandMenu, tr("Exact Front"), FrontCommand,
               tr("Find the exact Pareto front of the selection and compare the last "
                  "exploration with it"),
               &Frame::exactFront);
    commandMenu->addSeparator();
    QAction* optimise = addCommand(commandMenu, tr("&Optimise the Program"), OptimiseCommand,
                                   tr("Compile the next load with optimisations (off: the "
                                      "straightforward -O0 code)"),
                                   &Frame::toggleOptimisation);
    optimise->setCheckable(true);
    // setChecked does not emit triggered, so this does not run toggleOptimisation; restoreSettings
    // calls it to pass the state on to the loader.
    optimise->setChecked(true);
    commandMenu->addSeparator();
    // Not registered as a command, so it stays enabled during a job; closeEvent then decides
    // whether the window may close.
    QAction* exitAction = commandMenu->addAction(tr("E&xit"));
    exitAction->setStatusTip(tr("Quit the application"));
    connect(exitAction, &QAction::triggered, this, &QWidget::close);

    QMenu* windowMenu = menuBar()->addMenu(tr("&Window"));
    windowMenu->addAction(tr("&Cascade"), mdiArea_, &QMdiArea::cascadeSubWindows)
        ->setStatusTip(tr("Arrange windows so they overlap"));
    windowMenu->addAction(tr("&Tile"), mdiArea_, &QMdiArea::tileSubWindows)
        ->setStatusTip(tr("Arrange windows as non-overlapping tiles"));
    // Minimised child windows line up at the bottom of the area by themselves; the command is
    // kept for the menu's sake.
    windowMenu->addAction(tr("&Arrange Icons"), mdiArea_, [] {})
        ->setStatusTip(tr("Arrange icons at the bottom of the window"));
    windowMenu->addSeparator();
    addCommand(windowMenu, tr("&Plot Last Results"), PlotCommand,
               tr("Plot time against power for the rep file of the last load"),
               &Frame::plotLastResults);

    QMenu* helpMenu = menuBar()->addMenu(tr("&Help"));
    addCommand(helpMenu, tr("&About..."), AboutCommand,
               tr("Display program information and version"), &Frame::about);

    // States are refreshed as a menu opens because a job can end between two ticks of the timer,
    // before timerTick has updated them.
    for (QMenu* menu : {commandMenu, windowMenu, helpMenu})
        connect(menu, &QMenu::aboutToShow, this, &Frame::updateCommandStates);
}

void Frame::createStatusBar() {
    QStatusBar* bar = statusBar();
    // Pane 0 shows "Ready"; menu prompts replace it for as long as they are shown.
    panes_[0] = new QLabel(tr("Ready"), bar);
    // The stretch of 1 gives this pane the room the others leave. Widgets added with addWidget are
    // hidden by a temporary message, while those added with addPermanentWidget stay visible beside
    // it.
    bar->addWidget(panes_[0], 1);
    progressBar_ = new QProgressBar(bar);
    // The bar counts in thousandths, the unit in which showProgress computes its value.
    progressBar_->setRange(0, 1000);
    progressBar_->setMinimumWidth(fontMetrics().horizontalAdvance(
        QStringLiteral("100% - 1:00:00 left - 999,999 configurations/s")));
    progressBar_->hide();
    bar->addPermanentWidget(progressBar_);
    // Wide enough for the longest text each pane shows: "Simulating 99999 sec" is cut short at
    // 100 pixels in many fonts.
    const QString longest[4] = {{},
                                tr("Simulating %1 sec").arg(99999),
                                QStringLiteral("4294967295/4294967295"),
                                QStringLiteral("code/data=131068/1048575 (byte) - ")};
    for (int i = 1; i < 4; ++i) {
        panes_[i] = new QLabel(bar);
        panes_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        const QMargins margins = panes_[i]->contentsMargins();
        // The minimum is the larger of the fixed width and the width of the longest text plus
        // margins, the frame on both sides and 6 pixels to spare. Pane 0 is left out of the loop,
        // as it stretches instead.
        panes_[i]->setMinimumWidth(
            std::max(kPaneWidths[i], panes_[i]->fontMetrics().horizontalAdvance(longest[i]) +
                                         margins.left() + margins.right() +
                                         2 * panes_[i]->frameWidth() + 6));
        bar->addPermanentWidget(panes_[i]);
    }
}

JobWindow* Frame::jobWindow() const {
    return jobWindow_;
}

// Gives null for an id that was not registered with addCommand, the Exit entry among them.
QAction* Frame::command(int id) const {
    auto it = commands_.find(id);
    return it == commands_.end() ? nullptr : it->second;
}

QLabel* Frame::pane(int index) const {
    return index >= 0 && index < 4 ? panes_[index] : nullptr;
}

// Returns what the user sees: in pane 0 a temporary message covers the label, so it wins while
// there is one. An index outside 0 to 3 gives an empty string.
QString Frame::paneText(int index) const {
    if (index == 0 && !statusBar()->currentMessage().isEmpty())
        return statusBar()->currentMessage();
    QLabel* label = pane(index);
    return label ? label->text() : QString();
}

bool Frame::jobRunning() const {
    return simulateJob_->IsRunning() || exploreJob_->IsRunning() || frontJob_->IsRunning();
}

// Must run after a change to loaded_, the loader's paths or the running job. Loading, choosing
// parameters and switching optimisation are barred during a job because it works on the same
// loader.
void Frame::updateCommandStates() {
    bool running = jobRunning();
    command(LoadApplicationCommand)->setEnabled(!running);
    command(SetParameterCommand)->setEnabled(!running);
    command(AbortCommand)->setEnabled(running);
    command(SimulateCommand)->setEnabled(!running && loaded_);
    command(ExploreCommand)->setEnabled(!running && loaded_);
    command(FrontCommand)->setEnabled(!running && loaded_);
    command(OptimiseCommand)->setEnabled(!running);
    command(AboutCommand)->setEnabled(true);
    // Depends on the rep path alone, so a plot can be opened during a job, and also after a failed
    // load if the loader still has a path.
    command(PlotCommand)->setEnabled(!loader_->repPath().empty());
}

void Frame::loadApplication() {
    if (jobRunning()) return;
    SourceDialog dialog(this, lastFolder());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    // The folder is remembered before loading, so a program that fails to compile is still found
    // there next time; openFiles remembers it after a successful load.
    setLastFolder(QFileInfo(dialog.selectedFiles().first()).absolutePath());
    loadSources(dialog.selectedFiles());
}

bool Frame::loadSource(const QString& path) {
    return loadSources({path});
}

// Refused paths return early and leave loaded_ as it was, so an earlier program stays usable. Once
// the loader has been asked to load, a failure clears loaded_ and with it the job commands.
bool Frame::loadSources(const QStringList& paths) {
    if (jobRunning() || paths.isEmpty()) return false;
    std::vector<std::string> sources;
    QStringList names;
    for (const QString& path : paths) {
        sources.push_back(QFile::encodeName(path).toStdString());
        names << QFileInfo(path).fileName();
    }
    // An empty message means the combination of sources is accepted. The same string then takes
    // the loader's error text.
    std::string message = severalSourcesRefusal(sources);
    if (!message.empty()) {
        QMessageBox box(QMessageBox::Warning, appTitle(), QString::fromStdString(message),
                        QMessageBox::Ok, this);
        box.exec();
        return false;
    }
    // A single assembly file skips the compiler; other input goes through the full build.
    const bool ok = sources.size() == 1 && isAssemblySource(sources.front())
                        ? loader_->loadAssembly(sources.front(), message)
                        : loader_->build(sources, message);
    // The notice is independent of the outcome, so it is shown before the result, on success and
    // on failure alike.
    if (!loader_->toolchainNotice().empty()) {
        QMessageBox box(QMessageBox::Information, appTitle(),
                        QString::fromStdString(loader_->toolchainNotice()), QMessageBox::Ok, this);
        box.exec();
    }
    if (ok) {
        const std::string summaryNames = QFile::encodeName(names.join(", ")).toStdString();
        panes_[3]->setText(QString::fromStdString(imageSummary(*loader_, summaryNames)));
        loaded_ = true;
    } else {
        loaded_ = false;
        QMessageBox box(QMessageBox::Warning, appTitle(), QString::fromStdString(message),
                        QMessageBox::Ok, this);
        box.exec();
        openResultWindow(mdiArea_, QString::fromStdString(loader_->errorPath()));
    }
    updateCommandStates();
    return ok;
}

void Frame::setParameters() {
    if (jobRunning()) return;
    ParameterDialog dialog(this, loader_->grid());
    // An accepted selection is stored at once and not just at closing, so it survives a session
    // that does not end normally.
    if (dialog.exec() == QDialog::Accepted) saveSelection(loader_->grid());
}

// Ends a job without the closing steps of timerTick: no result windows and no warnings appear. The
// jobs are stopped first, so that updateCommandStates at the end can find none running and enable
// the start commands again.
void Frame::abortJob() {
    if (!jobRunning()) return;
    simulateJob_->Stop();
    exploreJob_->Stop();
    frontJob_->Stop();
    // A tick that finds no job running treats it as finished and would open the result windows of
    // the aborted job, so the timer stops here.
    jobTimer_.stop();
    runFlags_ = 0;
    closeJobWindow();
    progressBar_->hide();
    panes_[1]->setText(tr("Aborted!"));
    statusBar()->clearMessage();
    updateCommandStates();
}

// Returns false if the user cancels. It also records the size of the space in jobSpace_, which
// showProgress relies on, so it has to be called for a job before its first tick.
bool Frame::warnBeforeStart(JobKind kind) {
    const uint64_t size = spaceSize64(decodeSelection(loader_->grid()));
    jobSpace_ = size;
    const QString count = QLocale::system().toString(static_cast<qulonglong>(size));
    QStringList warnings;
    for (const std::string& line : selectionWarnings(loader_->grid(), kind)) {
        QString sentence = QString::fromStdString(line) + '.';
        // The full stop appended above guarantees at least one character, so index 0 exists even
        // for an empty line.
        sentence[0] = sentence[0].toUpper();
        warnings << sentence;
    }
    statusBar()->showMessage(
        kind == JobKind::Explore ? tr("Exploring a space of %1 configurations").arg(count)
        : kind == JobKind::Front ? tr("Searching the exact front of %1 configurations").arg(count)
                                 : tr("Simulating %1 configurations").arg(count));
    if (!warnings.isEmpty()) {
        QMessageBox box(QMessageBox::Information, appTitle(), warnings.join('\n'),
                        QMessageBox::Ok | QMessageBox::Cancel, this);
        box.setInformativeText(tr("OK starts the job all the same; Cancel goes back."));
        // Escape or closing the box counts as Cancel, so the job starts on an explicit OK alone.
        if (box.exec() == QMessageBox::Cancel) {
            statusBar()->clearMessage();
            return false;
        }
    }
    return true;
}

// The order matters: claim the files, ask the user, start the job, then start the timer. Failing
// or cancelling at the first two steps leaves no job, timer or flag behind.
void Frame::startJob(JobKind kind) {
    if (jobRunning() || !loaded_) return;
    // Every result file must be writable, and no other job may be writing it, before any work.
    // The front job writes neither rep nor par file (the exploration's par file is compared with
    // its front): it claims its out file alone when it starts.
    std::string refusal;
    if (kind != JobKind::Front && !loader_->claimResultFiles(loader_->sourcePath(), refusal)) {
        QMessageBox box(QMessageBox::Warning, appTitle(), QString::fromStdString(refusal),
                        QMessageBox::Ok, this);
        box.exec();
        return;
    }
    if (!warnBeforeStart(kind)) {
        // The files were claimed before the question was asked, so a cancelled start has to give
        // them back or they would stay claimed with no job to write them.
        loader_->releaseResultFiles();
        return;
    }
    // Two clocks run side by side: seconds_ counts timer ticks for the text in pane 1, while
    // jobClock_ measures real time for the rate and the time left.
    seconds_ = 0;
    jobClock_.start();
    switch (kind) {
    case JobKind::Simulate: simulateJob_->Start(); break;
    case JobKind::Explore: exploreJob_->Start(); break;
    case JobKind::Front: frontJob_->Start(); break;
    }
    jobTimer_.start();
    // The flag outlives the job's thread: by the time the results are opened the job no longer
    // runs, and this is the record of which kind it was.
    runFlags_ |= kind == JobKind::Explore ? kExplorationStarted
                 : kind == JobKind::Front ? kFrontStarted
                                          : kSimulationStarted;
    progressBar_->setValue(0);
    progressBar_->setFormat(tr("starting"));
    progressBar_->show();
    openJobWindow(kind);
    updateCommandStates();
}

void Frame::simulate() {
    startJob(JobKind::Simulate);
}

void Frame::explore() {
    startJob(JobKind::Explore);
}

void Frame::exactFront() {
    startJob(JobKind::Front);
}

void Frame::about() {
    QMessageBox box(QMessageBox::Information, tr("About"),
                    tr("%1 Version %2").arg(appTitle(), QString::fromUtf8(kApplicationVersion)),
                    QMessageBox::Ok, this);
    box.setInformativeText(tr("Tunes the caches, buses and supply voltage of a MIPS-based "
                              "platform to one C application."));
    box.exec();
}

void Frame::plotLastResults() {
    if (loader_->repPath().empty()) return;
    // Files that do not exist have been cleared from these sources, so the plot can be opened
    // before any job has run on the loaded program.
    const PlotSources sources = frontPlotSources();
    PlotWindow* plot = openPlotWindow(mdiArea_, sources);
    // The comparison still holds while its front file is the one plotted, unchanged.
    if (!sources.front.isEmpty() && sources.front == comparedFront_ &&
        QFileInfo(sources.front).lastModified() == comparedFrontTime_)
        plot->setComparison(frontComparison_);
}

// Called on each tick of a running job and once more after its end. The text and the counters in
// the panes are set both times; the bar and the job window are updated while a job runs.
void Frame::showProgress(const QString& state) {
    // Relaxed loads suffice because the counters are for display and nothing else is read on the
    // strength of them. The two may be slightly out of step with each other.
    const uint32_t done = loader_->done.load(std::memory_order_relaxed);
    const uint32_t total = loader_->total.load(std::memory_order_relaxed);
    panes_[1]->setText(state);
    panes_[2]->setText(QStringLiteral("%1/%2").arg(done).arg(total));
    // The last call, with the "Done!" text, ends here: timerTick has hidden the bar and closed the
    // job window by then.
    if (!jobRunning()) return;

    // A space beyond the 32-bit counter makes `total` meaningless: show the rate alone.
    const double elapsed = jobClock_.elapsed() / 1000.0;
    const double rate = elapsed > 0 ? done / elapsed : 0;
    const bool counted = total > 0 && jobSpace_ <= std::numeric_limits<uint32_t>::max();
    QStringList parts;
    int permille = -1;
    if (counted) {
        // The product is taken in 64 bits, since 5,000,000 * 1000 already exceeds 32. With 1234 of
        // 5000 done it is 1234000 / 5000 = 246, shown as 24%. The minimum holds the bar at its end
        // should `done` pass `total`.
        permille = static_cast<int>(std::min<uint64_t>(1000, uint64_t(done) * 1000 / total));
        parts << QStringLiteral("%1%").arg(permille / 10);
        // The time left assumes the average rate so far: 1234 of 5000 in 10 seconds is 123.4 a
        // second, so the other 3766 take 30.5 seconds, shown as "31 s". Testing done < total also
        // keeps the unsigned subtraction from wrapping.
        if (done > 0 && rate > 0 && done < total)
            parts << tr("%1 left").arg(duration((total - done) / rate));
    }
    parts << tr("%1 configurations/s").arg(QLocale().toString(rate, 'f', rate < 10 ? 1 : 0));
    const QString text = parts.join(QStringLiteral(" - "));
    // The range is set again each time because the other branch changes it: a range of 0 to 0
    // makes Qt show a busy indicator without a value. The job window gets -1 in that case.
    if (permille >= 0) {
        progressBar_->setRange(0, 1000);
        progressBar_->setValue(permille);
    } else {
        progressBar_->setRange(0, 0);
    }
    progressBar_->setFormat(text);
    if (jobWindow_) jobWindow_->showProgress(permille, text);
}

// Sorts the parameters by how many values are selected: two or more count as varied, one or none
// as fixed. Configurations the platform refuses are included in the first number and given
// separately in the second.
QString Frame::selectionSummary() const {
    const SelectedValues selected = decodeSelection(loader_->grid());
    const QLocale locale;
    QStringList varied, fixed;
    for (int p = 0; p < kParameterCount; ++p) {
        QStringList labels;
        for (int j = 0; j < valueCount(p); ++j)
            if (loader_->grid().isSelected(p, j))
                labels << QString::fromStdString(valueLabel(p, j));
        const QString entry =
            captionText(p) + QStringLiteral(" ") + labels.join(QStringLiteral(", "));
        (labels.size() > 1 ? varied : fixed) << entry;
    }
    QString text = tr("%1 configurations in the selection, %2 of them refused by the platform.")
                       .arg(locale.toString(qulonglong(spaceSize64(selected))),
                            locale.toString(qulonglong(refusedConfigurations(selected))));
    if (!varied.isEmpty()) text += tr("\nVaried: %1").arg(varied.join(QStringLiteral("; ")));
    if (!fixed.isEmpty()) text += tr("\nFixed: %1").arg(fixed.join(QStringLiteral("; ")));
    return text;
}

void Frame::openJobWindow(JobKind kind) {
    closeJobWindow();
    QString name = QFileInfo(QString::fromStdString(loader_->repPath())).fileName();
    // The suffix is 8 characters long, so "app.c.rep.txt" becomes "app.c".
    if (name.endsWith(QStringLiteral(".rep.txt"))) name.chop(8); // the source's name
    const QString title = kind == JobKind::Explore ? tr("Exploring - %1").arg(name)
                          : kind == JobKind::Front ? tr("Searching the exact front - %1").arg(name)
                                                   : tr("Simulating - %1").arg(name);
    // The front job writes no rep file: its window follows the program's output.
    jobWindow_ = new JobWindow(
        title, selectionSummary(),
        QString::fromStdString(kind == JobKind::Front ? loader_->outPath() : loader_->repPath()));
    mdiArea_->addSubWindow(jobWindow_);
    jobWindow_->resize(mdiArea_->width() * 2 / 3, mdiArea_->height() / 2);
    jobWindow_->show();
}

void Frame::closeJobWindow() {
    if (!jobWindow_) return;
    // Removed at once, so that the windows the job opens are the only ones it leaves.
    mdiArea_->removeSubWindow(jobWindow_);
    delete jobWindow_;
}

// Works from runFlags_, so it must run before timerTick clears them. A simulation opens the out
// and rep files, an exploration adds the plot and the par file, and a front search has its own
// set.
void Frame::openResultWindows() {
    const QString out = QString::fromStdString(loader_->outPath());
    const QString rep = QString::fromStdString(loader_->repPath());
    const QString par = QString::fromStdString(loader_->parPath());
    // The plot goes behind the text windows, so that the last of them stays in front.
    if (runFlags_ & kExplorationStarted) openPlotWindow(mdiArea_, plotSourcesFor(rep));
    if (runFlags_ & (kSimulationStarted | kExplorationStarted)) {
        openResultWindow(mdiArea_, out);
        openResultWindow(mdiArea_, rep);
    }
    if (runFlags_ & kExplorationStarted) openResultWindow(mdiArea_, par);
    if (runFlags_ & kFrontStarted) openFrontWindows();
}

PlotSources Frame::frontPlotSources() const {
    const QString rep = QString::fromStdString(loader_->repPath());
    PlotSources sources = plotSourcesFor(rep);
    // Without any simulation or exploration there are only the fronts to show.
    if (!QFileInfo::exists(rep)) sources.rep.clear();
    if (!QFileInfo::exists(sources.par)) sources.par.clear();
    return sources;
}

// Leaves one sentence in frontComparison_ on every path, either the figures or the reason there
// are none, so callers can show it without checking for failure. Needs the statistics and front of
// a finished search.
void Frame::compareFront() {
    const QString par = QString::fromStdString(loader_->parPath());
    const QString front = QString::fromStdString(loader_->frontPath());
    // Recorded before the early returns, so plotLastResults can tell for those messages too
    // whether they belong to the front file now on disk.
    comparedFront_ = front;
    comparedFrontTime_ = QFileInfo(front).lastModified();
    std::vector<ParRow> rows;
    std::string error;
    if (!QFileInfo::exists(par)) {
        frontComparison_ = tr("No exploration to compare with: %1 does not exist.").arg(par);
        return;
    }
    if (!readParFile(loader_->parPath(), rows, error)) {
        frontComparison_ =
            tr("The exploration could not be compared: %1.").arg(QString::fromStdString(error));
        return;
    }
    if (rows.empty()) {
        frontComparison_ =
            tr("No exploration to compare with: %1 lists no configuration.").arg(par);
        return;
    }
    // A par file of another selection says nothing about this front.
    const SelectedValues selected = decodeSelection(loader_->grid());
    // Each value of each row is checked against the grid; a single value outside the selection is
    // enough to call off the whole comparison.
    for (const ParRow& row : rows)
        for (int p = 0; p < kParameterCount; ++p)
            if (!isSelectedValue(selected[p], row.config[p])) {
                frontComparison_ = tr("Not compared: %1 lists configurations outside the "
                                      "selection (an exploration of another selection).")
                                       .arg(par);
                return;
            }
    const FrontStatistics& stats = frontJob_->statistics();
    const FrontComparison c =
        compareWithFront(rows, frontJob_->front(), stats.maxTime, stats.maxPower);
    const QLocale locale;
    // The first call fills five places at once with strings, as that form of arg takes no numbers;
    // the second puts the ratio in the remaining place with six decimals.
    frontComparison_ =
        tr("Explore's front (%1): %2 rows, %3 of them on the exact front; the exact front has "
           "%4 points, %5 of them missed by Explore; hypervolume ratio %6.")
            .arg(QFileInfo(par).fileName(), locale.toString(qulonglong(c.rows)),
                 locale.toString(qulonglong(c.rowsOnFront)),
                 locale.toString(qulonglong(c.frontPoints)), locale.toString(qulonglong(c.missed)))
            .arg(c.volumeRatio, 0, 'f', 6);
}

// A comparison and a plot need a finished search whose front reached the disk. The out and front
// files are opened in either case, after the plot, so that they lie in front of it.
void Frame::openFrontWindows() {
    const QString front = QString::fromStdString(loader_->frontPath());
    const FrontOutcome outcome = frontJob_->lastOutcome();
    if (outcome == FrontOutcome::Finished && frontJob_->frontWritten()) {
        compareFront();
        PlotWindow* plot = openPlotWindow(mdiArea_, frontPlotSources());
        plot->setComparison(frontComparison_);
        statusBar()->showMessage(frontComparison_);
    }
    openResultWindow(mdiArea_, QString::fromStdString(loader_->outPath()));
    openResultWindow(mdiArea_, front);
}

// While a job runs, a tick counts and reports, then returns. The first tick that finds none
// running performs the closing steps below, once, and stops the timer.
void Frame::timerTick() {
    if (simulateJob_->IsRunning()) {
        ++seconds_;
        showProgress(tr("Simulating %1 sec").arg(seconds_));
        return;
    }
    if (exploreJob_->IsRunning()) {
        ++seconds_;
        showProgress(tr("Exploring %1 sec").arg(seconds_));
        return;
    }
    if (frontJob_->IsRunning()) {
        ++seconds_;
        showProgress(tr("Searching %1 sec").arg(seconds_));
        return;
    }
    closeJobWindow();
    progressBar_->hide();
    // Released before the result windows open, so the claim ends with the job and a later start
    // can claim the files again.
    loader_->releaseResultFiles();
    // Clears the message set at the start of the job; doing this after openResultWindows would
    // wipe out the comparison shown there.
    statusBar()->clearMessage();
    // Kept in a local because runFlags_ is cleared before warnAfterFront is due.
    const bool front = runFlags_ & kFrontStarted;
    openResultWindows(); // an exact front's comparison stays in the message line
    showProgress(tr("Done! %1 sec").arg(seconds_));
    // Has to come before the warnings: a message box runs its own event loop, in which another
    // tick would go through these closing steps again. Clearing the flags and updating the
    // commands first also leaves the window in its idle state behind the box.
    jobTimer_.stop();
    runFlags_ = 0;
    updateCommandStates();
    warnAfterJob();
    if (front) warnAfterFront();
}

// Reports the first condition that applies, the most basic first: a search that left the code,
// then a front that was not written, then one that is empty because no configuration was accepted.
void Frame::warnAfterFront() {
    QString warning;
    if (frontJob_->lastOutcome() == FrontOutcome::LeftCode)
        warning = tr("The program jumped outside its code; the search for the exact front ended "
                     "there and %1 holds no front.")
                      .arg(QString::fromStdString(loader_->frontPath()));
    else if (!frontJob_->frontWritten())
        warning = tr("The exact front could not be written to %1.")
                      .arg(QString::fromStdString(loader_->frontPath()));
    else if (frontJob_->statistics().accepted == 0)
        warning = tr("The selection holds no configuration the platform accepts: the exact "
                     "front is empty.");
    if (warning.isEmpty()) return;
    QMessageBox box(QMessageBox::Warning, appTitle(), warning, QMessageBox::Ok, this);
    box.exec();
}

// Runs after each job that ends by itself, whatever its kind, and gathers its findings in one box
// so that the user has a single message to dismiss.
void Frame::warnAfterJob() {
    QStringList warnings;
    for (const std::string& error : loader_->resultFileErrors())
        warnings << QString::fromStdString(error);
    const Platform& platform = loader_->platform();
    // The address is padded to eight hexadecimal digits, so 4096 appears as 0x00001000.
    if (platform.outsideAccesses() != 0)
        warnings << tr("The program's last run accessed memory outside its data segment %1 "
                       "times (first at 0x%2); reads there gave 0 and writes were dropped, so "
                       "its results may be wrong.")
                        .arg(static_cast<qulonglong>(platform.outsideAccesses()))
                        .arg(platform.firstOutsideAddress(), 8, 16, QLatin1Char('0'));
    if (warnings.isEmpty()) return;
    QMessageBox box(QMessageBox::Warning, appTitle(), warnings.join('\n'), QMessageBox::Ok, this);
    box.exec();
}

// Closing is refused while a job runs, so settings are saved on an accepted close alone. The event
// is ignored before the box opens, and the box then names the job that stands in the way.
void Frame::closeEvent(QCloseEvent* event) {
    QString refusal;
    if (simulateJob_->IsRunning())
        refusal = tr("Can't exit while simulating!");
    else if (exploreJob_->IsRunning())
        refusal = tr("Can't quit while exploring!");
    else if (frontJob_->IsRunning())
        refusal = tr("Can't quit while searching the exact front!");
    if (refusal.isEmpty()) {
        saveSettings();
        event->accept();
        return;
    }
    event->ignore();
    QMessageBox box(QMessageBox::Warning, appTitle(), refusal, QMessageBox::Ok, this);
    box.exec();
}

void Frame::openFiles(const QStringList& paths) {
    QStringList sources;
    for (const QString& path : paths) {
        // The suffix is what follows the last dot, and the comparison is case-sensitive: "main.c"
        // is loaded, "MAIN.C" is opened as a text file, and "app.rep.txt" has the suffix "txt" and
        // gets a plot as well.
        const QString suffix = QFileInfo(path).suffix();
        if (suffix == QStringLiteral("c") || suffix == QStringLiteral("s")) {
            sources << path;
            continue;
        }
        openResultWindow(mdiArea_, path);
        if (path.endsWith(QStringLiteral(".rep.txt")))
            openPlotWindow(mdiArea_, plotSourcesFor(path));
    }
    if (sources.isEmpty()) return;
    // Several C sources are the files of one program, as on the command line.
    if (loadSources(sources)) setLastFolder(QFileInfo(sources.first()).absolutePath());
}

// Reads the state of the action, which Qt has already flipped when triggered arrives. On means no
// extra flags, off means -O0; a program already loaded keeps its code until it is loaded again.
void Frame::toggleOptimisation() {
    const bool on = commands_.at(OptimiseCommand)->isChecked();
    loader_->setCompilerFlags(on ? std::vector<std::string>{} : std::vector<std::string>{"-O0"});
    setOptimiseCode(on);
}

void Frame::restoreSettings() {
    restoreSelection(loader_->grid());
    commands_.at(OptimiseCommand)->setChecked(optimiseCode());
    // Called by hand because setChecked does not trigger the command; without it the menu would
    // show the stored choice while the loader kept its former flags.
    toggleOptimisation();
    QSettings settings;
    // On a first start the stored value is missing and the array empty; Qt then leaves the
    // window's geometry as it is, and restoreState likewise.
    restoreGeometry(settings.value(kGeometryKey).toByteArray());
    restoreState(settings.value(kStateKey).toByteArray());
    restoreWindowLayout(mdiArea_);
}

// The counterpart of restoreSettings, called from an accepted close. The optimisation choice is
// absent because toggleOptimisation passes it to setOptimiseCode at each change.
void Frame::saveSettings() const {
    saveSelection(loader_->grid());
    QSettings settings;
    settings.setValue(kGeometryKey, saveGeometry());
    settings.setValue(kStateKey, saveState());
    saveWindowLayout(mdiArea_);
}

} // namespace corvida::ui
