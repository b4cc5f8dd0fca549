#include "frame.h"

#include "app_info.h"
#include "commands.h"
#include "core/image_summary.h"
#include "core/loader.h"
#include "core/simulate_job.h"
#include "core/source_file.h"
#include "explorer/explore_job.h"
#include "explorer/selection_checks.h"
#include "parameter_dialog.h"
#include "plot_window.h"
#include "result_window.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>

#include <cstdint>
#include <limits>

namespace corvida::ui {

namespace {

constexpr int kPaneWidths[4] = {0, 100, 100, 250};

QString appTitle() {
    return QString::fromUtf8(kApplicationTitle);
}

} // namespace

Frame::Frame(const std::string& directory, QWidget* parent)
    : QMainWindow(parent), loader_(std::make_unique<Loader>(directory)),
      simulateJob_(std::make_unique<SimulateJob>(*loader_)),
      exploreJob_(std::make_unique<ExploreJob>(*loader_)) {
    // The interface keeps the processor when it needs it; the command line's jobs do not yield.
    simulateJob_->setLowPriority(true);
    exploreJob_->setLowPriority(true);
    setWindowTitle(appTitle());
    mdiArea_ = new QMdiArea(this);
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea_);
    createMenus();
    createStatusBar();

    jobTimer_.setObjectName(QString::number(kJobTimerId));
    jobTimer_.setInterval(kJobTimerPeriodMs);
    connect(&jobTimer_, &QTimer::timeout, this, &Frame::timerTick);
    updateCommandStates();
}

Frame::~Frame() {
    // The jobs' work uses the loader: their destructors stop and join their threads first.
    simulateJob_.reset();
    exploreJob_.reset();
    loader_.reset();
}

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
    commandMenu->addSeparator();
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

    for (QMenu* menu : {commandMenu, windowMenu, helpMenu})
        connect(menu, &QMenu::aboutToShow, this, &Frame::updateCommandStates);
}

void Frame::createStatusBar() {
    QStatusBar* bar = statusBar();
    // Pane 0 shows "Ready"; menu prompts replace it for as long as they are shown.
    panes_[0] = new QLabel(tr("Ready"), bar);
    bar->addWidget(panes_[0], 1);
    for (int i = 1; i < 4; ++i) {
        panes_[i] = new QLabel(bar);
        panes_[i]->setFixedWidth(kPaneWidths[i]);
        panes_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        bar->addPermanentWidget(panes_[i]);
    }
}

QAction* Frame::command(int id) const {
    auto it = commands_.find(id);
    return it == commands_.end() ? nullptr : it->second;
}

QLabel* Frame::pane(int index) const {
    return index >= 0 && index < 4 ? panes_[index] : nullptr;
}

QString Frame::paneText(int index) const {
    if (index == 0 && !statusBar()->currentMessage().isEmpty())
        return statusBar()->currentMessage();
    QLabel* label = pane(index);
    return label ? label->text() : QString();
}

bool Frame::jobRunning() const {
    return simulateJob_->IsRunning() || exploreJob_->IsRunning();
}

void Frame::updateCommandStates() {
    bool running = jobRunning();
    command(LoadApplicationCommand)->setEnabled(!running);
    command(SetParameterCommand)->setEnabled(!running);
    command(AbortCommand)->setEnabled(running);
    command(SimulateCommand)->setEnabled(!running && loaded_);
    command(ExploreCommand)->setEnabled(!running && loaded_);
    command(AboutCommand)->setEnabled(true);
    command(PlotCommand)->setEnabled(!loader_->repPath().empty());
}

void Frame::loadApplication() {
    if (jobRunning()) return;
    // The dialog accepts the name of a file that does not exist; the preprocessor then fails.
    QFileDialog dialog(this, tr("Load Application"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("c"));
    dialog.setNameFilters({tr("C Source Files (*.c)"), tr("Assembly Files (*.s)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    loadSource(dialog.selectedFiles().first());
}

bool Frame::loadSource(const QString& path) {
    if (jobRunning()) return false;
    std::string message;
    const std::string source = QFile::encodeName(path).toStdString();
    bool ok = isAssemblySource(source) ? loader_->loadAssembly(source, message)
                                       : loader_->build(source, message);
    const QString name = QFileInfo(path).fileName();
    if (!loader_->toolchainNotice().empty()) {
        QMessageBox box(QMessageBox::Information, appTitle(),
                        QString::fromStdString(loader_->toolchainNotice()), QMessageBox::Ok, this);
        box.exec();
    }
    if (ok) {
        panes_[3]->setText(
            QString::fromStdString(imageSummary(*loader_, QFile::encodeName(name).toStdString())));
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
    dialog.exec();
}

void Frame::abortJob() {
    if (!jobRunning()) return;
    simulateJob_->Stop();
    exploreJob_->Stop();
    jobTimer_.stop();
    runFlags_ = 0;
    panes_[1]->setText(tr("Aborted!"));
    statusBar()->clearMessage();
    updateCommandStates();
}

void Frame::warnBeforeStart(bool exploring) {
    const uint64_t size = spaceSize64(decodeSelection(loader_->grid()));
    const QString count = QLocale::system().toString(static_cast<qulonglong>(size));
    QStringList warnings;
    if (size > std::numeric_limits<uint32_t>::max())
        warnings << tr("The selection spans %1 configurations, more than the progress counter "
                       "can show; it will wrap around.")
                        .arg(count);
    if (exploring)
        for (const std::string& line : explorationWarnings(loader_->grid()))
            warnings << QString::fromStdString(line);
    statusBar()->showMessage(exploring ? tr("Exploring a space of %1 configurations").arg(count)
                                       : tr("Simulating %1 configurations").arg(count));
    if (!warnings.isEmpty()) {
        QMessageBox box(QMessageBox::Information, appTitle(), warnings.join('\n'), QMessageBox::Ok,
                        this);
        box.exec();
    }
}

void Frame::startJob(bool exploring) {
    if (jobRunning() || !loaded_) return;
    // Every result file must be writable, and no other job may be writing it, before any work.
    std::string refusal;
    if (!loader_->claimResultFiles(loader_->sourcePath(), refusal)) {
        QMessageBox box(QMessageBox::Warning, appTitle(), QString::fromStdString(refusal),
                        QMessageBox::Ok, this);
        box.exec();
        return;
    }
    warnBeforeStart(exploring);
    seconds_ = 0;
    if (exploring)
        exploreJob_->Start();
    else
        simulateJob_->Start();
    jobTimer_.start();
    runFlags_ |= exploring ? kExplorationStarted : kSimulationStarted;
    updateCommandStates();
}

void Frame::simulate() {
    startJob(false);
}

void Frame::explore() {
    startJob(true);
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
    if (!loader_->repPath().empty())
        openPlotWindow(mdiArea_, QString::fromStdString(loader_->repPath()));
}

void Frame::showProgress(const QString& state) {
    panes_[1]->setText(state);
    panes_[2]->setText(QStringLiteral("%1/%2")
                           .arg(loader_->done.load(std::memory_order_relaxed))
                           .arg(loader_->total.load(std::memory_order_relaxed)));
}

void Frame::openResultWindows() {
    const QString out = QString::fromStdString(loader_->outPath());
    const QString rep = QString::fromStdString(loader_->repPath());
    const QString par = QString::fromStdString(loader_->parPath());
    // The plot goes behind the text windows, so that the last of them stays in front.
    if (runFlags_ & kExplorationStarted) openPlotWindow(mdiArea_, rep);
    if (runFlags_ & (kSimulationStarted | kExplorationStarted)) {
        openResultWindow(mdiArea_, out);
        openResultWindow(mdiArea_, rep);
    }
    if (runFlags_ & kExplorationStarted) openResultWindow(mdiArea_, par);
}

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
    loader_->releaseResultFiles();
    openResultWindows();
    showProgress(tr("Done! %1 sec").arg(seconds_));
    jobTimer_.stop();
    runFlags_ = 0;
    statusBar()->clearMessage();
    updateCommandStates();
    warnAfterJob();
}

void Frame::warnAfterJob() {
    QStringList warnings;
    for (const std::string& error : loader_->resultFileErrors())
        warnings << QString::fromStdString(error);
    const Platform& platform = loader_->platform();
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

void Frame::closeEvent(QCloseEvent* event) {
    QString refusal;
    if (simulateJob_->IsRunning())
        refusal = tr("Can't exit while simulating!");
    else if (exploreJob_->IsRunning())
        refusal = tr("Can't quit while exploring!");
    if (refusal.isEmpty()) {
        event->accept();
        return;
    }
    event->ignore();
    QMessageBox box(QMessageBox::Warning, appTitle(), refusal, QMessageBox::Ok, this);
    box.exec();
}

} // namespace corvida::ui
