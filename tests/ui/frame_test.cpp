/*
 * Drives the application's main window through whole workflows: loading a program, running a
 * simulation, an exploration or an exact-front search, and reading the windows and files that
 * result. The jobs run on their own thread, and the frame learns of a job's end through its timer,
 * which the tests hold still. The usual order is therefore to load, start, wait with waitUntil(),
 * call timerTick() by hand and then check panes, flags and windows. Message boxes and modal
 * dialogs would block the test, so a MessageBoxCatcher or whenModal() must be in place before the
 * call that raises them. The fixture builds a new frame, result folder and settings folder for
 * each test.
 */
#include "core/loader.h"
#include "core/simulate_job.h"
#include "explorer/explore_job.h"
#include "explorer/front_compare.h"
#include "explorer/front_job.h"
#include "message_box_catcher.h"
#include "tests/support/programs.h"
#include "tests/support/temporary_folder.h"
#include "ui/app_info.h"
#include "ui/frame.h"
#include "ui/job_window.h"
#include "ui/menu_commands.h"
#include "ui/parameter_dialog.h"
#include "ui/plot_window.h"
#include "ui/result_reader.h"
#include "ui/result_window.h"
#include "ui/workbench_settings.h"

#include <QChart>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScatterSeries>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#ifndef CORVIDA_TOOLCHAIN_DIR
// Lets the file compile when the build does not name the folder. The test that compiles C sources
// hands it to the loader; the assembly programs used elsewhere are loaded without it.
#define CORVIDA_TOOLCHAIN_DIR ""
#endif

using namespace corvida;
using namespace corvida::ui;
using corvida::testing::kEndlessProgram;

namespace {

// Prints "ok" and returns.
const char* const kQuickProgram = ".text\n"
                                  "__initialize__:\n"
                                  "j $31\n"
                                  "main:\n"
                                  "la $8,-1\n"
                                  "la $9,111\n"
                                  "sb $9,0($8)\n"
                                  "la $9,107\n"
                                  "sb $9,0($8)\n"
                                  "j $31\n";

// Defines no main.
const char* const kBrokenProgram = ".text\n"
                                   "__initialize__:\n"
                                   "j $31\n";

// Waits for the job's thread without running the event loop, so that no timer fires meanwhile.
void waitUntil(const std::function<bool()>& condition) {
    // The steady clock keeps the 20 seconds from stretching or shrinking when the system time is
    // changed during a run.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The condition is tested before the first sleep, so a job that has already ended costs no
    // delay.
    while (!condition() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // QVERIFY returns from this helper, not from the test that called it: after a timeout the
    // failure is recorded and the test's next lines still run.
    QVERIFY(condition());
}

// Once a modal dialog of type T is up, hands it to `answer`, which closes it.
template <class T> void whenModal(std::function<void(T*)> answer) {
    // The caller is about to block in the dialog's own event loop, so the answer has to come from
    // a timer set up beforehand. The timer lives on the heap because it must outlast this call; it
    // removes itself once the dialog has closed.
    auto* poll = new QTimer;
    // Both captures are copies, since this function has returned by the time the timer fires.
    // Whatever `answer` itself captures by reference must still exist when the dialog opens.
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        // Under the offscreen platform a modal dialog is not always the active one yet, so
        // look among the visible top-level windows too.
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // A dialog found as the active modal widget takes precedence, and the search also ends
            // at the first visible match.
            if (dialog) break;
            // The visibility test passes over a dialog of the same type that exists but is hidden.
            if (auto* candidate = qobject_cast<T*>(w); candidate && candidate->isVisible())
                dialog = candidate;
        }
        // Nothing is up yet: the timer stays on and looks again 10 ms later.
        if (!dialog) return;
        // This can run more than once for one dialog, so an answer must be harmless to repeat.
        answer(dialog);
        // A dialog that did not take the answer yet (still busy starting up) gets it again.
        if (!dialog->isVisible()) {
            // Stopped first, because deleteLater() acts only when control is back in the event
            // loop and the timer could fire again before then. A plain delete would destroy the
            // timer inside its own signal.
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start(10);
}

// A loop over a word array: cache sizes change the run's time and power.
const char* const kLoopProgram = ".data\n"
                                 "buf: .space 256\n"
                                 ".text\n"
                                 "__initialize__:\n"
                                 "j $31\n"
                                 "main:\n"
                                 "la $8,buf\n"
                                 "la $9,64\n"
                                 "L.1:\n"
                                 "lw $10,0($8)\n"
                                 "sw $9,0($8)\n"
                                 "la $11,4\n"
                                 "addu $8,$8,$11\n"
                                 "la $11,-1\n"
                                 "addu $9,$9,$11\n"
                                 "bne $9,$0,L.1\n"
                                 "j $31\n";

// Creation order makes the list predictable: it does not change when another window is activated
// or raised, so a test can compare it with the order in which a job opens its windows.
QStringList windowTitles(QMdiArea* area) {
    QStringList titles;
    for (QMdiSubWindow* w : area->subWindowList(QMdiArea::CreationOrder))
        titles << w->windowTitle();
    return titles;
}

// Separators become "-", so that one list comparison covers the grouping of the entries as well as
// their texts.
QStringList menuTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QString("-") : a->text());
    return texts;
}

} // namespace

// Qt Test runs the private slots as tests in the order of declaration, with init() and cleanup()
// around each one and initTestCase() once before them. The helpers stand in the plain private
// section so that they are not taken for tests.
class FrameTest : public QObject {
    Q_OBJECT
  private:
    // Declared before frame_, so that even without cleanup() the frame, and with it a running job,
    // is destroyed before the folder it writes to.
    std::unique_ptr<QTemporaryDir> dir_;
    // Not reset in cleanup(): the next init() replaces it, after the old frame has gone.
    std::unique_ptr<QTemporaryDir> settingsDir_;
    std::unique_ptr<Frame> frame_;

    // Truncating allows the same name to be written twice in one test, as with endless.s. The file
    // is closed when `f` goes out of scope, so its text is complete before the returned path
    // reaches the loader.
    QString source(const char* name, const char* text) {
        QString path = dir_->filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(text);
        return path;
    }
    // Result files lie in the folder the frame was built with and carry the source's full name:
    // quick.s gives quick.s.rep.txt, quick.s.out.txt and so on.
    QString resultPath(const char* name) { return dir_->filePath(name); }
    // Refreshes the rules before reading the action, so the answer fits the present job state. A
    // test of the refresh itself has to read isEnabled() directly instead.
    bool enabled(int id) {
        frame_->updateCommandStates();
        return frame_->command(id)->isEnabled();
    }
    // The timer must tick only when a test says so.
    void holdTimer() {
        // The real period is checked here, before the next line overwrites it.
        QCOMPARE(frame_->jobTimer().interval(), kJobTimerPeriodMs);
        // 24 hours are 86,400,000 ms, which fits an int and outlasts the test run. The frame still
        // starts and stops the timer as usual, so isActive() remains a meaningful check.
        frame_->jobTimer().setInterval(24 * 3600 * 1000);
    }
    // 3 i$ sizes x 4 d$ sizes x 2 d$ lines x 4 voltages: a trade-off of time against power.
    void selectLoopSpace(SelectionGrid& grid) {
        // The numbers are column indices in the grid, not sizes or volts. Rows that are not listed
        // keep their one default value, so the space has 3 x 4 x 2 x 4 = 96 combinations.
        const std::pair<int, std::vector<int>> rows[] = {{ICacheSize, {0, 1, 3}},
                                                         {DCacheSize, {0, 1, 2, 4}},
                                                         {DCacheLine, {0, 2}},
                                                         {SupplyVoltage, {0, 10, 20, 31}}};
        for (const auto& [p, indices] : rows) {
            // Without this the row's default value would stay selected beside the listed ones and
            // enlarge the space.
            grid.clearRow(p);
            for (int j : indices)
                grid.select(p, j);
        }
    }
    // The legend's visible entries; empty when it is not laid out in time.
    static QStringList legendOf(PlotWindow* plot) {
        QStringList legend;
        // Waits with the event loop running, unlike waitUntil(), because the legend is laid out by
        // events.
        if (!QTest::qWaitFor(
                [plot] { return plot->chart()->legend()->markers().value(0)->isVisible(); }, 5000))
            return legend;
        // Hidden markers are left out, so that callers compare just the entries a user can read.
        for (QLegendMarker* m : plot->chart()->legend()->markers())
            if (m->isVisible()) legend << m->label();
        return legend;
    }
    void stopAndWait() {
        // All three jobs are told to stop, so the caller need not know which one is running. No
        // tick is made here: a test that wants the frame to take note of the ended job calls
        // timerTick() afterwards.
        frame_->simulateJob().Stop();
        frame_->exploreJob().Stop();
        frame_->frontJob().Stop();
        waitUntil([this] { return !frame_->jobRunning(); });
    }

  private slots:
    void initTestCase() {
        // QSettings objects made without arguments find their file through these two names and the
        // default format. The INI format matters because setPath() in init() redirects that
        // format, while the native stores of some platforms ignore such a path.
        QCoreApplication::setOrganizationName(QString::fromUtf8(kSettingsKey));
        QCoreApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
        QSettings::setDefaultFormat(QSettings::IniFormat);
    }
    void init() {
        // Every test keeps its settings in a scratch folder, never in the user's.
        settingsDir_ = std::make_unique<QTemporaryDir>();
        // Must come before the frame is built: a new path does not affect QSettings objects that
        // already exist.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir_->path());
        dir_ = std::make_unique<QTemporaryDir>();
        // The frame receives the scratch folder as its directory, so the folder has to exist
        // first.
        frame_ = std::make_unique<Frame>(dir_->path().toStdString());
        frame_->resize(1000, 700);
        // Shown for real, since several tests ask isVisible() of the frame's children, and that is
        // false inside a hidden window.
        frame_->show();
        holdTimer();
    }
    void cleanup() {
        frame_.reset(); // stops and joins a job left running
        // The folder goes after the frame, because a job still running may write its result files
        // there until it has been joined.
        dir_.reset();
    }

    void menusStatusBarAndStartState() {
        QList<QMenu*> menus;
        for (QAction* a : frame_->menuBar()->actions())
            menus << a->menu();
        QCOMPARE(menus.size(), 3);
        QCOMPARE(menus[0]->title(), QString("&Command"));
        QCOMPARE(menuTexts(menus[0]), QStringList({"Load Application...", "Set Parameter...", "-",
                                                   "Abort", "Simulate", "Explore", "Exact Front",
                                                   "-", "&Optimise the Program", "-", "E&xit"}));
        QCOMPARE(menus[1]->title(), QString("&Window"));
        // Just the first three entries are compared, so entries further down this menu can change
        // without touching the test.
        QCOMPARE(menuTexts(menus[1]).mid(0, 3),
                 QStringList({"&Cascade", "&Tile", "&Arrange Icons"}));
        QCOMPARE(menus[2]->title(), QString("&Help"));
        QCOMPARE(menuTexts(menus[2]), QStringList{"&About..."});
        // The ids are written as plain numbers rather than through the command names, so that a
        // renumbering fails here even though everything still compiles. They do not follow menu
        // order: Exact Front has 32008 but stands before About with 32006.
        const std::pair<int, const char*> ids[] = {{32001, "Load Application..."},
                                                   {32002, "Set Parameter..."},
                                                   {32003, "Abort"},
                                                   {32004, "Simulate"},
                                                   {32005, "Explore"},
                                                   {32008, "Exact Front"},
                                                   {32006, "&About..."}};
        for (auto [id, text] : ids) {
            QCOMPARE(frame_->command(id)->text(), QString(text));
            QCOMPARE(frame_->command(id)->property("commandId").toInt(), id);
        }

        QCOMPARE(frame_->windowTitle(), QString("Corvida"));
        QCOMPARE(frame_->paneText(0), QString("Ready"));
        // At least as wide as the original panes, and wide enough for their longest texts.
        const int widths[] = {0, 100, 100, 250};
        // The first entry is a placeholder that keeps the index equal to the pane number; the loop
        // starts at pane 1. 4294967295 is the largest value of a 32-bit counter, so the progress
        // text cannot get longer than this.
        const QString longest[] = {{},
                                   "Simulating 99999 sec",
                                   "4294967295/4294967295",
                                   "code/data=131068/1048575 (byte) - "};
        for (int i = 1; i < 4; ++i) {
            QCOMPARE(frame_->paneText(i), QString());
            QVERIFY(frame_->pane(i)->width() >= widths[i]);
            // Measured on the contents rectangle, since a pane's border and margins take room away
            // from the text.
            QVERIFY2(frame_->pane(i)->contentsRect().width() >=
                         frame_->pane(i)->fontMetrics().horizontalAdvance(longest[i]),
                     qPrintable(longest[i]));
        }
        QVERIFY(!frame_->progressBar()->isVisible());
        QVERIFY(!frame_->jobTimer().isActive());
        QVERIFY(!frame_->isLoaded());
        QCOMPARE(frame_->runFlags(), 0u);
        QCOMPARE(frame_->loader().total.load(), 0u);
        QCOMPARE(frame_->loader().done.load(), 0u);
        QCOMPARE(frame_->loader().directory(), dir_->path().toStdString());
    }

    void enablingRulesFollowLoadAndJobState() {
        // One expected state of the menu commands. `state` is the text a failure prints, which
        // tells the rows apart because all of them are checked by the same lines.
        struct Row {
            const char* state;
            bool load, set, abort, simulate, explore;
        };
        // A failing QVERIFY2 leaves the lambda alone, so the rows after it are still checked.
        auto check = [this](const Row& row) {
            QVERIFY2(enabled(LoadApplicationCommand) == row.load, row.state);
            QVERIFY2(enabled(SetParameterCommand) == row.set, row.state);
            QVERIFY2(enabled(AbortCommand) == row.abort, row.state);
            QVERIFY2(enabled(SimulateCommand) == row.simulate, row.state);
            QVERIFY2(enabled(ExploreCommand) == row.explore, row.state);
            // The exact front runs when Explore could.
            QVERIFY2(enabled(FrontCommand) == row.explore, row.state);
            QVERIFY2(enabled(AboutCommand), row.state);
        };
        // Parameters can be set before a program is loaded; just the commands that run one need a
        // load.
        check({"not loaded", true, true, false, false, false});
        QVERIFY(frame_->loadSource(source("endless.s", kEndlessProgram)));
        check({"loaded", true, true, false, true, true});
        frame_->simulate();
        check({"simulating", false, false, true, false, false});
        frame_->abortJob();
        // The job's thread may still be running when abortJob() returns, and the commands stay in
        // their running state until it has ended, so the wait has to come before the check.
        waitUntil([this] { return !frame_->jobRunning(); });
        check({"aborted and ended", true, true, false, true, true});
        frame_->exactFront();
        check({"searching the exact front", false, false, true, false, false});
        frame_->abortJob();
        waitUntil([this] { return !frame_->jobRunning(); });
        check({"front aborted", true, true, false, true, true});

        MessageBoxCatcher catcher;
        QVERIFY(!frame_->loadSource(source("broken.s", kBrokenProgram)));
        // A failed load also gives up the program loaded before it, which is why Simulate and
        // Explore go off again.
        check({"failed load after a good one", true, true, false, false, false});

        // The rules are applied whenever a menu opens.
        QVERIFY(frame_->loadSource(source("endless.s", kEndlessProgram)));
        frame_->explore();
        stopAndWait();
        // Read without enabled(), which would refresh the rules: the job has ended, yet the action
        // keeps the state it was given when the job started.
        QVERIFY(!frame_->command(SimulateCommand)->isEnabled());
        QMenu* commandMenu = frame_->menuBar()->actions().value(0)->menu();
        // Emitting the signal stands for the user opening the menu; no menu has to appear on the
        // screen.
        emit commandMenu->aboutToShow();
        QVERIFY(frame_->command(SimulateCommand)->isEnabled());
    }

    void failedLoadShowsTheMessageThenTheErrorWindow() {
        MessageBoxCatcher catcher;
        QVERIFY(!frame_->loadSource(source("broken.s", kBrokenProgram)));
        QCOMPARE(catcher.texts, QStringList{"Assembler failed on input!"});
        QCOMPARE(catcher.captions, QStringList{"Corvida"});
        // The error window's title is the path of the error file it shows.
        QCOMPARE(windowTitles(frame_->mdiArea()),
                 QStringList{QString::fromStdString(frame_->loader().errorPath())});
        auto* error = qobject_cast<ResultWindow*>(frame_->mdiArea()->activeSubWindow());
        QVERIFY(error && error->view()->toPlainText().contains("(main) is undefined"));
        QVERIFY(!frame_->isLoaded());
        QCOMPARE(frame_->paneText(3), QString());
        // The result paths already name the source that failed.
        QCOMPARE(QString::fromStdString(frame_->loader().repPath()),
                 resultPath("broken.s.rep.txt"));

        // A C source that does not exist is refused before the preprocessor starts, naming the
        // path and the reason; the error window opens whatever the error file holds.
        QVERIFY(!frame_->loadSource(dir_->filePath("missing.c")));
        // The second message belongs to this load. value() gives an empty string when there is
        // none, so a missing message fails the comparison instead of reading past the list.
        QCOMPARE(catcher.texts.value(1), "cannot read the source file " +
                                             dir_->filePath("missing.c") +
                                             ": No such file or directory");
        // One error window for each of the two failed loads; the first is neither reused nor
        // closed.
        QCOMPARE(frame_->mdiArea()->subWindowList().size(), 2);
    }

    void successfulLoadReportsTheImageSize() {
        QVERIFY(frame_->loadSource(source("quick.s", kQuickProgram)));
        QVERIFY(frame_->isLoaded());
        // Five start-up records and the program's seven, four bytes each; four reserved bytes.
        QCOMPARE(frame_->paneText(3), QString("code/data=48/4 (byte) - quick.s"));
        // A load that succeeds opens no window, unlike a failed one.
        QVERIFY(frame_->mdiArea()->subWindowList().isEmpty());
    }

    void simulationToItsEnd() {
        QVERIFY(frame_->loadSource(source("quick.s", kQuickProgram)));
        frame_->simulate();
        QVERIFY(frame_->jobTimer().isActive());
        QCOMPARE(frame_->runFlags(), Frame::kSimulationStarted);
        waitUntil([this] { return !frame_->simulateJob().IsRunning(); });
        // Until this tick the frame still counts the job as running, though its thread has ended.
        // The tick writes the final panes, stops the timer, clears the run flag and opens the
        // result windows.
        frame_->timerTick();
        // Zero, because the first tick already found the job ended; a tick adds a second just when
        // the job is still at work.
        QCOMPARE(frame_->paneText(1), QString("Done! 0 sec"));
        QCOMPARE(frame_->paneText(2), QString("1/1"));
        QVERIFY(!frame_->jobTimer().isActive());
        QCOMPARE(frame_->runFlags(), 0u);
        QCOMPARE(windowTitles(frame_->mdiArea()),
                 QStringList({resultPath("quick.s.out.txt"), resultPath("quick.s.rep.txt")}));
        auto* rep = qobject_cast<ResultWindow*>(frame_->mdiArea()->activeSubWindow());
        QVERIFY(rep && rep->windowTitle() == resultPath("quick.s.rep.txt"));
        // The report holds a header line and one line for the single default configuration.
        QCOMPARE(rep->view()->toPlainText().split('\n', Qt::SkipEmptyParts).size(), 2);
        auto* out = qobject_cast<ResultWindow*>(frame_->mdiArea()->subWindowList().first());
        // The program stores the bytes 111 and 107, the characters "o" and "k", with no line end
        // after them.
        QCOMPARE(out->view()->toPlainText(), QString("ok"));
        QVERIFY(enabled(SimulateCommand));

        // The same job again leaves two more windows beside the first two.
        frame_->simulate();
        waitUntil([this] { return !frame_->simulateJob().IsRunning(); });
        frame_->timerTick();
        QCOMPARE(frame_->mdiArea()->subWindowList().size(), 4);
    }

    void ticksCountSecondsUntilTheJobHasEnded() {
        QVERIFY(frame_->loadSource(source("endless.s", kEndlessProgram)));
        frame_->simulate();
        // The program never ends, yet the counter reaches 1: it counts configurations that have
        // been taken up, not finished ones. Waiting for it makes the "1/1" below certain instead
        // of a matter of timing.
        waitUntil([this] { return frame_->loader().done.load() == 1; });
        frame_->timerTick();
        // Seconds are counted in ticks, not measured: two calls of timerTick() make two seconds
        // however fast they follow each other.
        QCOMPARE(frame_->paneText(1), QString("Simulating 1 sec"));
        QCOMPARE(frame_->paneText(2), QString("1/1"));
        frame_->timerTick();
        QCOMPARE(frame_->paneText(1), QString("Simulating 2 sec"));
        // While the job runs, its own window shows what it does; no result window yet.
        QCOMPARE(frame_->mdiArea()->subWindowList().size(), 1);
        QVERIFY(frame_->jobWindow());
        QCOMPARE(frame_->jobWindow()->windowTitle(), QString("Simulating - endless.s"));
        QVERIFY(frame_->progressBar()->isVisible());
        QVERIFY2(frame_->progressBar()->format().contains("configurations/s"),
                 qPrintable(frame_->progressBar()->format()));

        // The job ends during its third second: the next tick reports the seconds counted.
        frame_->simulateJob().Stop();
        // Stopping the job object directly does not inform the frame, so the next tick treats the
        // run as finished and opens its results. abortJob() would show "Aborted!" and open
        // nothing.
        waitUntil([this] { return !frame_->jobRunning(); });
        frame_->timerTick();
        QCOMPARE(frame_->paneText(1), QString("Done! 2 sec"));
        // The job window has gone and the output and report windows have come: 1 - 1 + 2 = 2.
        QCOMPARE(frame_->mdiArea()->subWindowList().size(), 2);
        QVERIFY(!frame_->jobWindow());
        QVERIFY(!frame_->progressBar()->isVisible());
        QVERIFY(!frame_->jobTimer().isActive());
    }

    void explorationOpensPlotOutRepAndPar() {
        QVERIFY(frame_->loadSource(source("quick.s", kQuickProgram)));
        frame_->explore();
        QCOMPARE(frame_->runFlags(), Frame::kExplorationStarted);
        waitUntil([this] { return !frame_->exploreJob().IsRunning(); });
        frame_->timerTick();
        QCOMPARE(frame_->paneText(1), QString("Done! 0 sec"));
        // The plot is created first and the par file last, which leaves the par window active.
        QCOMPARE(
            windowTitles(frame_->mdiArea()),
            QStringList({"Plot - " + resultPath("quick.s.rep.txt"), resultPath("quick.s.out.txt"),
                         resultPath("quick.s.rep.txt"), resultPath("quick.s.par.txt")}));
        QCOMPARE(frame_->mdiArea()->activeSubWindow()->windowTitle(),
                 resultPath("quick.s.par.txt"));
        auto* plot = qobject_cast<PlotWindow*>(frame_->mdiArea()->subWindowList().first());
        QVERIFY(plot);
        // The plot loads its data after the window has opened, so its points can be read only once
        // isLoaded() holds. The wait has to run the event loop, which waitUntil() does not do.
        QVERIFY(QTest::qWaitFor([plot] { return plot->isLoaded(); }, 20000));
        // The explorer evaluates the one configuration once per cluster and merge: 13 + m + 3p
        // times with m = 1 voltage and p = 1 survivor. Every evaluation is a rep line, and the
        // par file lists the one configuration.
        QCOMPARE(frame_->loader().done.load(), 17u);
        // One header line and 13 + 1 + 3 x 1 = 17 evaluations make 18 lines.
        QCOMPARE(corvida::testing::readLines(frame_->loader().repPath()).size(), size_t(1 + 17));
        // Just a lower bound: all 17 lines describe the same configuration, and the test leaves
        // open how many points the plot makes of them.
        QVERIFY(plot->set(PointSet::All).points.size() >= 1);
        QCOMPARE(plot->set(PointSet::Pareto).points.size(), size_t(1));

        // The plot of the last results is also on the menu.
        QVERIFY(enabled(PlotCommand));
        frame_->command(PlotCommand)->trigger();
        // The menu command adds a new plot window to the four opened by the exploration.
        QCOMPARE(frame_->mdiArea()->subWindowList().size(), 5);
    }

    void plotRowsAreTheParRowsAfterAnExploration() {
        QVERIFY(frame_->loadSource(source("loop.s", kLoopProgram)));
        selectLoopSpace(frame_->loader().grid());
        frame_->explore();
        waitUntil([this] { return !frame_->exploreJob().IsRunning(); });
        frame_->timerTick();
        auto* plot = qobject_cast<PlotWindow*>(frame_->mdiArea()->subWindowList().first());
        QVERIFY(plot);
        QVERIFY(QTest::qWaitFor([plot] { return plot->isLoaded(); }, 20000));

        ResultTable par;
        std::string error;
        // The test reads the par file itself, so the plot is compared with what is on disk and not
        // with the frame's own idea of it.
        QVERIFY(readResultTable(frame_->loader().parPath(), par, {}, error));
        const TableLayout layout(par);
        // With a single row, the row-for-row comparison below could not reveal a wrong order.
        QVERIFY(par.rows > 1);
        QCOMPARE(plot->set(PointSet::Pareto).points.size(), par.rows);
        QCOMPARE(size_t(plot->paretoSeries()->count()), par.rows);
        // Row for row the par file's configuration, time and power; drawn at those values.
        QMultiMap<double, double> drawn;
        // A multimap keeps points that share the same time, so its size still equals the number of
        // points drawn.
        for (const QPointF& p : plot->paretoSeries()->points())
            drawn.insert(p.x(), p.y());
        for (size_t r = 0; r < par.rows; ++r) {
            const PlotPoint& point = plot->set(PointSet::Pareto).points[r];
            QCOMPARE(point.time, par.number(r, layout.time));
            QCOMPARE(point.power, par.number(r, layout.power));
            Configuration c;
            QVERIFY(rowConfiguration(par, layout, r, c));
            // The configuration is rebuilt from the row's columns. Matching time and power alone
            // would not show that a point carries the settings of another row.
            QVERIFY(point.hasConfiguration && point.configuration == c);
        }
        QCOMPARE(size_t(drawn.size()), par.rows);
        QVERIFY(plot->chart()->title().contains(QString("%1 Pareto-optimal").arg(par.rows)));

        // With the full-precision CSV beside the text, the plot reads its values instead.
        frame_->loader().setCsv(true);
        frame_->explore();
        waitUntil([this] { return !frame_->exploreJob().IsRunning(); });
        frame_->timerTick();
        // The first exploration opened windows 0 to 3 in creation order, so the plot of the second
        // one is window 4.
        auto* precise = qobject_cast<PlotWindow*>(
            frame_->mdiArea()->subWindowList(QMdiArea::CreationOrder).value(4));
        QVERIFY(precise);
        QVERIFY(QTest::qWaitFor([precise] { return precise->isLoaded(); }, 20000));
        ResultTable csv;
        QVERIFY(csvResultReader().read(frame_->loader().parCsvPath(), csv, {}, error));
        // The selection has not changed, so the CSV must list as many rows as the text file read
        // above.
        QCOMPARE(csv.rows, par.rows);
        const TableLayout csvLayout(csv);
        QCOMPARE(precise->set(PointSet::Pareto).points.size(), csv.rows);
        for (size_t r = 0; r < csv.rows; ++r) {
            QCOMPARE(precise->set(PointSet::Pareto).points[r].time, csv.number(r, csvLayout.time));
            QCOMPARE(precise->set(PointSet::Pareto).points[r].power,
                     csv.number(r, csvLayout.power));
        }
    }

    void exploringTicksThenAbortOpensNothing() {
        QVERIFY(frame_->loadSource(source("endless.s", kEndlessProgram)));
        frame_->explore();
        frame_->timerTick();
        QCOMPARE(frame_->paneText(1), QString("Exploring 1 sec"));
        frame_->abortJob();
        // abortJob() itself stops the timer, clears the flag and writes the pane; none of this
        // waits for the job's thread to end.
        QVERIFY(!frame_->jobTimer().isActive());
        QCOMPARE(frame_->runFlags(), 0u);
        QCOMPARE(frame_->paneText(1), QString("Aborted!"));
        waitUntil([this] { return !frame_->jobRunning(); });
        QVERIFY(frame_->mdiArea()->subWindowList().isEmpty());
        // Checked again after the thread has ended, to show that its end does not replace the
        // message.
        QCOMPARE(frame_->paneText(1), QString("Aborted!"));

        // A simulation run after the aborted exploration opens only its own two windows.
        QVERIFY(frame_->loadSource(source("quick.s", kQuickProgram)));
        frame_->simulate();
        waitUntil([this] { return !frame_->jobRunning(); });
        frame_->timerTick();
        QCOMPARE(windowTitles(frame_->mdiArea()),
                 QStringList({resultPath("quick.s.out.txt"), resultPath("quick.s.rep.txt")}));
    }

    void emptySelectionEndsAtTheFirstTick() {
        QVERIFY(frame_->loadSource(source("quick.s", kQuickProgram)));
        // The number of configurations is the product of the selected values in each row, so one
        // empty row makes it 0.
        frame_->loader().grid().clearRow(DCacheLine);
        MessageBoxCatcher catcher; // the warning names the empty row; OK starts all the same
        frame_->simulate();
        waitUntil([this] { return !frame_->jobRunning(); });
        QCOMPARE(catcher.texts.size(), 1);
        QCOMPARE(catcher.texts[0],
                 QString("DCacheLine has no selected value: nothing will be evaluated."));
        frame_->timerTick();
        QCOMPARE(frame_->paneText(1), QString("Done! 0 sec"));
        QCOMPARE(frame_->paneText(2), QString("0/0"));
        // A run that evaluated nothing still opens its output and report windows.
        QCOMPARE(frame_->mdiArea()->subWindowList().size(), 2);
    }

    void warnsBeforeAJobItCannotCountOrThatFindsNothing() {
        QVERIFY(frame_->loadSource(source("endless.s", kEndlessProgram)));
        MessageBoxCatcher catcher;
        frame_->simulate();
        QVERIFY(catcher.texts.isEmpty()); // one configuration: nothing to warn about
        QCOMPARE(frame_->paneText(0), QString("Simulating 1 configurations"));
        stopAndWait();
        // Lets the frame deal with the stopped run before the next one starts.
        frame_->timerTick();

        // Every value selected: more configurations than the 32-bit progress counter holds.
        for (int p = 0; p < kParameterCount; ++p)
            frame_->loader().grid().selectAll(p);
        frame_->simulate();
        // The catcher answers OK here, and OK means that the run goes ahead in spite of the
        // warning.
        QVERIFY(frame_->simulateJob().IsRunning()); // warned, started all the same
        stopAndWait();
        frame_->timerTick();
        QCOMPARE(catcher.texts.size(), 1);
        QVERIFY2(catcher.texts[0].contains("wrap"), qPrintable(catcher.texts[0]));
        QCOMPARE(catcher.buttons[0], QMessageBox::Ok | QMessageBox::Cancel);

        // Cancel there: nothing starts.
        catcher.answer = QMessageBox::Cancel;
        frame_->simulate();
        QCOMPARE(catcher.texts.size(), 2);
        QVERIFY(!frame_->jobRunning());
        // Cancel must leave no trace of a start: neither run flag nor timer nor job window.
        QCOMPARE(frame_->runFlags(), 0u);
        QVERIFY(!frame_->jobTimer().isActive());
        QVERIFY(!frame_->jobWindow());
        // Back to OK, since the exploration below must start despite its warning.
        catcher.answer = QMessageBox::Ok;

        // A first choice of instruction cache that cannot be built: the exploration finds nothing.
        SelectionGrid& grid = frame_->loader().grid();
        // `grid` refers to the loader's own grid, so this undoes the selection of every value and
        // leaves one default value in each row.
        grid = SelectionGrid();
        // Pairs of parameter and column index: index 0 is a size of 128 bytes, index 4 a 64-byte
        // line and index 2 four ways. A single set would need 64 x 4 = 256 bytes, twice the size
        // of the cache.
        const std::pair<int, int> choice[] = {{ICacheSize, 0}, {ICacheLine, 4}, {ICacheAssoc, 2}};
        for (auto [p, j] : choice) { // 128 bytes < 64-byte lines x 4 ways
            grid.clearRow(p);
            grid.select(p, j);
        }
        frame_->explore();
        QCOMPARE(frame_->runFlags(), Frame::kExplorationStarted); // started all the same
        stopAndWait();
        QCOMPARE(catcher.texts.size(), 3);
        QVERIFY2(catcher.texts[2].contains("instruction cache (128, 64, 4)"),
                 qPrintable(catcher.texts[2]));
    }

    void closeIsRefusedWhileAJobRuns() {
        QVERIFY(frame_->loadSource(source("endless.s", kEndlessProgram)));
        MessageBoxCatcher catcher;
        frame_->simulate();
        // close() returns false when the window refuses the request; the catcher answers the
        // message that goes with it.
        QVERIFY(!frame_->close());
        QVERIFY(frame_->isVisible());
        stopAndWait();

        frame_->explore();
        QVERIFY(!frame_->close());
        stopAndWait();
        QCOMPARE(catcher.texts,
                 QStringList({"Can't exit while simulating!", "Can't quit while exploring!"}));
        QCOMPARE(catcher.captions, QStringList({"Corvida", "Corvida"}));

        // No tick was made after the last job, so this shows that the refusal depends on the job
        // still running and not on the frame having taken note of its end.
        QVERIFY(frame_->close());
        QVERIFY(!frame_->isVisible());
    }

    void loadCommandAsksForACSource() {
        QString quick = source("quick.s", kQuickProgram);
        QStringList filters;
        QString suffix;
        // Types `typed` into the name field as a user would and accepts; an empty text cancels.
        auto answer = [&](const QString& typed) {
            // `typed` is copied because it is a parameter of the outer lambda and has gone when
            // the dialog opens. The other captures are locals of the test, which is still blocked
            // in trigger() at that time.
            whenModal<QFileDialog>([&, typed](QFileDialog* dialog) {
                filters = dialog->nameFilters();
                suffix = dialog->defaultSuffix();
                if (typed.isEmpty()) {
                    dialog->reject();
                    return;
                }
                // selectFile() leaves the name field alone once it has the focus, and the
                // dialog's directory listing can clear it meanwhile.
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                if (!name) {
                    // The dialog is closed before the failure is reported: QFAIL returns from this
                    // lambda alone, and an open dialog would keep the test blocked in trigger().
                    dialog->reject();
                    QFAIL("the file dialog has no file name field");
                }
                name->setText(typed);
                // QFileDialog declares accept() as protected, while it is public in QDialog. The
                // call is virtual, so the file dialog's own checks of the typed name still run.
                static_cast<QDialog*>(dialog)->accept();
            });
        };
        // Set up before the command is triggered, because trigger() does not return until the
        // dialog has closed.
        answer(QString());
        frame_->command(LoadApplicationCommand)->trigger();
        QCOMPARE(filters.value(0), QString("C Source Files (*.c)"));
        QCOMPARE(suffix, QString("c"));
        QVERIFY(!frame_->isLoaded()); // cancelled: nothing happens
        // A cancelled dialog never reaches the loader, so no result paths have been derived from a
        // source.
        QVERIFY(frame_->loader().repPath().empty());

        answer(quick);
        frame_->command(LoadApplicationCommand)->trigger();
        QVERIFY(frame_->isLoaded());
        QCOMPARE(frame_->paneText(3), QString("code/data=48/4 (byte) - quick.s"));

        // Cancelling later keeps the earlier load usable.
        answer(QString());
        frame_->command(LoadApplicationCommand)->trigger();
        QVERIFY(enabled(SimulateCommand));

        // A typed name that does not exist closes the dialog; the load then says why it failed.
        MessageBoxCatcher catcher;
        answer(dir_->filePath("missing.c"));
        frame_->command(LoadApplicationCommand)->trigger();
        // Unlike a cancelled dialog, a load that was tried and failed gives up the program loaded
        // earlier.
        QVERIFY(!frame_->isLoaded());
        QCOMPARE(catcher.texts.value(0), "cannot read the source file " +
                                             dir_->filePath("missing.c") +
                                             ": No such file or directory");
    }

    // Several C files selected together are one program, with file-scope statics kept apart;
    // the result files follow the first. An assembly file is a program alone.
    void severalCSourcesAreOneProgram() {
        // This test really compiles C, so the loader has to know where the toolchain is.
        frame_->loader().setToolchainDirectory(CORVIDA_TOOLCHAIN_DIR);
        const QString first = source("first.c", "#include <stdio.h>\n"
                                                "static int k = 1;\n"
                                                "int twice(int);\n"
                                                "int main(void) {\n"
                                                "    printf(\"%d\\n\", twice(k));\n"
                                                "    return 0;\n"
                                                "}\n");
        // Both files define a static `k` with different values, so the printed number shows
        // whether the two are kept apart.
        const QString second = source("second.c", "static int k = 20;\n"
                                                  "int twice(int x) { return 2 * x + k; }\n");
        whenModal<QFileDialog>([&](QFileDialog* dialog) {
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!name) {
                dialog->reject();
                QFAIL("the file dialog has no file name field");
            }
            // The file dialog accepts several names in its field when each is quoted and a space
            // separates them.
            name->setText('"' + first + "\" \"" + second + '"');
            static_cast<QDialog*>(dialog)->accept();
        });
        frame_->command(LoadApplicationCommand)->trigger();
        QVERIFY(frame_->isLoaded());
        // The sizes depend on the code the compiler generates, so just the end of the text is
        // compared.
        QVERIFY(frame_->paneText(3).endsWith(" (byte) - first.c, second.c"));
        frame_->simulate();
        waitUntil([this] { return !frame_->jobRunning(); });
        frame_->timerTick();
        QFile out(resultPath("first.c.out.txt"));
        QVERIFY(out.open(QIODevice::ReadOnly));
        // main passes its own k, 1, and twice() adds the k of second.c: 2 * 1 + 20 = 22. With one
        // shared k the result would be 3 or 60.
        QCOMPARE(out.readAll(), QByteArray("22\n"));

        MessageBoxCatcher catcher;
        const QString quick = source("quick.s", kQuickProgram);
        QVERIFY(!frame_->loadSources({first, quick}));
        QCOMPARE(catcher.texts,
                 QStringList{quick + " is an assembly program: it cannot be built with other "
                                     "sources"});
        // The refused selection leaves the loaded program as it was.
        QVERIFY(frame_->isLoaded());

        // Named at start, as from the command line, several C files are one program too.
        Frame started(dir_->path().toStdString());
        // A second frame has a loader of its own, which does not inherit the toolchain folder set
        // above.
        started.loader().setToolchainDirectory(CORVIDA_TOOLCHAIN_DIR);
        started.openFiles({first, second});
        QVERIFY(started.isLoaded());
    }

    void staysResponsiveAndAbortsAnEndlessProgramFromTheMenu() {
        QVERIFY(frame_->loadSource(source("endless.s", kEndlessProgram)));
        // Undoes holdTimer() for this test. The counter goes up by one per tick, so three
        // "seconds" take about 150 ms.
        frame_->jobTimer().setInterval(50); // the real timer, only faster
        frame_->command(SimulateCommand)->trigger();
        // The event loop keeps running while the job's thread spins in the program.
        QTRY_VERIFY_WITH_TIMEOUT(frame_->seconds() >= 3, 10000);
        // No events are handled between reading the pane and reading the counter, so the two
        // cannot drift apart.
        QCOMPARE(frame_->paneText(1), QString("Simulating %1 sec").arg(frame_->seconds()));
        QVERIFY(frame_->simulateJob().IsRunning());
        frame_->command(AbortCommand)->trigger();
        QCOMPARE(frame_->paneText(1), QString("Aborted!"));
        waitUntil([this] { return !frame_->jobRunning(); });
        // Three periods of the 50 ms timer: one left running would tick in this time and could
        // overwrite the message.
        QTest::qWait(150); // no tick after the abort
        QCOMPARE(frame_->paneText(1), QString("Aborted!"));
        QVERIFY(frame_->mdiArea()->subWindowList().isEmpty());
    }

    void setParameterEditsTheLoadersGrid() {
        bool seen = false;
        whenModal<ParameterDialog>([&](ParameterDialog* dialog) {
            // Shows that the dialog did open; without it, a command that does nothing would be
            // noticed just through the grid.
            seen = true;
            QTest::mouseClick(dialog->setAllButton(), Qt::LeftButton);
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        });
        frame_->command(SetParameterCommand)->trigger();
        QVERIFY(seen);
        // All 32 supply voltages are selected, read from the loader's grid: the dialog's OK
        // reaches the selection that the next job will use.
        QCOMPARE(decodeSelection(frame_->loader().grid())[SupplyVoltage].count, 32u);
    }

    void settingsAreRestoredOnRestart() {
        SelectionGrid& grid = frame_->loader().grid();
        grid.selectAll(SupplyVoltage);
        grid.clearRow(ICacheSize);
        grid.select(ICacheSize, 3);
        // A copy, not another reference, so that it keeps the selection as it was when the frame
        // closed.
        const SelectionGrid chosen = grid;
        frame_->setGeometry(120, 90, 910, 640);
        setLastFolder(dir_->path());
        QVERIFY(frame_->close()); // saves on the way out
        QCOMPARE(QSettings().organizationName(), QString::fromUtf8(kSettingsKey));
        // The file exists in the scratch settings folder, so the restored values below really come
        // from disk.
        QVERIFY(QFile::exists(QSettings().fileName()));

        // Built while the first frame still exists but after it has closed, since closing is what
        // saves the selection and the geometry.
        Frame restarted(dir_->path().toStdString());
        QVERIFY(std::memcmp(restarted.loader().grid().flags, SelectionGrid().flags,
                            sizeof chosen.flags) == 0); // nothing is read until asked
        restarted.restoreSettings();
        QVERIFY(std::memcmp(restarted.loader().grid().flags, chosen.flags, sizeof chosen.flags) ==
                0);
        // Just the size is compared, not the position set above, which a window system may alter.
        QCOMPARE(restarted.size(), QSize(910, 640));
        QCOMPARE(lastFolder(), dir_->path());

        // The optimisation setting: off gives the loader -O0, and a restart keeps it off.
        QVERIFY(restarted.command(OptimiseCommand)->isChecked());
        // Optimisation is on by default and is expressed by passing no flag at all.
        QVERIFY(restarted.loader().compilerFlags().empty());
        restarted.command(OptimiseCommand)->trigger();
        QVERIFY(!restarted.command(OptimiseCommand)->isChecked());
        QCOMPARE(restarted.loader().compilerFlags(), std::vector<std::string>{"-O0"});
        {
            // `restarted` is still open here, so the setting must have been stored when the
            // command was triggered and not on closing.
            Frame third(dir_->path().toStdString());
            third.restoreSettings();
            QVERIFY(!third.command(OptimiseCommand)->isChecked());
            QCOMPARE(third.loader().compilerFlags(), std::vector<std::string>{"-O0"});
        }
        restarted.command(OptimiseCommand)->trigger();
        QVERIFY(restarted.loader().compilerFlags().empty());

        // A selection that does not fit the parameter table is ignored.
        QSettings().setValue("selection", QStringList{"1", "0"});
        // The stored list has two entries, too few for the table. The frame must keep the complete
        // default selection instead of filling in part of it.
        Frame other(dir_->path().toStdString());
        other.restoreSettings();
        QVERIFY(std::memcmp(other.loader().grid().flags, SelectionGrid().flags,
                            sizeof chosen.flags) == 0);
    }

    void exactFrontIsPlottedWithTheExplorationAndCompared() {
        QVERIFY(frame_->loadSource(source("loop.s", kLoopProgram)));
        selectLoopSpace(frame_->loader().grid());
        frame_->explore();
        waitUntil([this] { return !frame_->exploreJob().IsRunning(); });
        frame_->timerTick();
        // The exploration's windows stay open, so those of the search are found by counting from
        // here.
        const int before = frame_->mdiArea()->subWindowList().size();

        frame_->command(FrontCommand)->trigger();
        QCOMPARE(frame_->runFlags(), Frame::kFrontStarted);
        QVERIFY(frame_->jobWindow());
        QCOMPARE(frame_->jobWindow()->windowTitle(), QString("Searching the exact front - loop.s"));
        QVERIFY(frame_->progressBar()->isVisible());
        waitUntil([this] { return !frame_->frontJob().IsRunning(); });
        frame_->timerTick();
        QCOMPARE(frame_->paneText(1), QString("Done! 0 sec"));
        QVERIFY(!frame_->jobWindow());
        QCOMPARE(frame_->frontJob().lastOutcome(), FrontOutcome::Finished);
        // With an exploration's report at hand the plot is named after that report; without one it
        // is named after the front file, as the next test shows.
        QCOMPARE(windowTitles(frame_->mdiArea()).mid(before),
                 QStringList({"Plot - " + resultPath("loop.s.rep.txt"),
                              resultPath("loop.s.out.txt"), resultPath("loop.s.front.txt")}));
        auto* plot = qobject_cast<PlotWindow*>(
            frame_->mdiArea()->subWindowList(QMdiArea::CreationOrder).value(before));
        QVERIFY(plot);
        QVERIFY(QTest::qWaitFor([plot] { return plot->isLoaded(); }, 20000));

        // The exact front's points are the front file's rows, drawn at their values.
        ResultTable front;
        std::string error;
        QVERIFY(readResultTable(frame_->loader().frontPath(), front, {}, error));
        const TableLayout layout(front);
        const std::vector<FrontPoint>& found = frame_->frontJob().front();
        QVERIFY(front.rows > 1);
        // The rows written to the front file are as many as the points the search holds in memory.
        QCOMPARE(front.rows, found.size());
        const PlotSet& exact = plot->set(PointSet::Exact);
        QCOMPARE(exact.points.size(), front.rows);
        QCOMPARE(size_t(plot->exactSeries()->count()), front.rows);
        // Drawn in the time axis's unit: the same factor for every point.
        const double scale = plot->exactSeries()->at(0).x() / front.number(0, layout.time);
        // The factors turn seconds into seconds, milliseconds, microseconds or nanoseconds.
        QVERIFY2(scale == 1 || scale == 1e3 || scale == 1e6 || scale == 1e9,
                 qPrintable(QString::number(scale)));
        for (size_t r = 0; r < front.rows; ++r) {
            QCOMPARE(exact.points[r].time, front.number(r, layout.time));
            QCOMPARE(exact.points[r].power, front.number(r, layout.power));
            QVERIFY(exact.points[r].hasConfiguration);
            // The configuration is compared with the search's own result, so an error in writing
            // or reading the file would show up here.
            QVERIFY(exact.points[r].configuration == found[r].config);
            QCOMPARE(plot->exactSeries()->at(qsizetype(r)).x(),
                     front.number(r, layout.time) * scale);
        }
        // Beside them every configuration and Explore's front, as the files list them.
        ResultTable par;
        QVERIFY(readResultTable(frame_->loader().parPath(), par, {}, error));
        QCOMPARE(plot->set(PointSet::Pareto).points.size(), par.rows);
        QCOMPARE(
            legendOf(plot),
            QStringList(
                {QString("All configurations (%1)").arg(plot->set(PointSet::All).points.size()),
                 QString("Explore's Pareto-optimal (%1)").arg(par.rows),
                 QString("Exact front (%1)").arg(front.rows)}));

        // The comparison's figures, as the explorer's comparison computes them.
        std::vector<ParRow> rows;
        QVERIFY(readParFile(frame_->loader().parPath(), rows, error));
        const FrontStatistics& stats = frame_->frontJob().statistics();
        // The hypervolume ratio depends on the limits it is measured against, so the test takes
        // the largest time and power from the search's own statistics.
        const FrontComparison c = compareWithFront(rows, found, stats.maxTime, stats.maxPower);
        const QString text = plot->comparisonLabel()->text();
        // isVisibleTo() asks whether the label would be seen in its plot, whatever the state of
        // the windows around it.
        QVERIFY(plot->comparisonLabel()->isVisibleTo(plot));
        QVERIFY2(
            text.contains(
                QString("%1 rows, %2 of them on the exact front").arg(c.rows).arg(c.rowsOnFront)) &&
                text.contains(QString("the exact front has %1 points, %2 of them missed")
                                  .arg(c.frontPoints)
                                  .arg(c.missed)) &&
                text.contains(QString("hypervolume ratio %1").arg(c.volumeRatio, 0, 'f', 6)),
            qPrintable(text));
        // The same sentence appears in three places: the plot's label, the frame's accessor and
        // the first status pane.
        QCOMPARE(frame_->frontComparison(), text);
        QCOMPARE(frame_->paneText(0), text);
        // The plot of the last results shows the same front and comparison.
        frame_->command(PlotCommand)->trigger();
        auto* again = qobject_cast<PlotWindow*>(frame_->mdiArea()->activeSubWindow());
        QVERIFY(again);
        QVERIFY(QTest::qWaitFor([again] { return again->isLoaded(); }, 20000));
        QCOMPARE(again->set(PointSet::Exact).points.size(), front.rows);
        QCOMPARE(again->comparisonLabel()->text(), text);

        // With the full-precision CSV, the plot's points are the search's own doubles.
        frame_->loader().setCsv(true);
        frame_->exactFront();
        waitUntil([this] { return !frame_->frontJob().IsRunning(); });
        frame_->timerTick();
        // The first search opened three windows and the menu command one more, so the plot of the
        // second search is at `before` + 3 + 1.
        auto* precise = qobject_cast<PlotWindow*>(
            frame_->mdiArea()->subWindowList(QMdiArea::CreationOrder).value(before + 4));
        QVERIFY(precise);
        QVERIFY(QTest::qWaitFor([precise] { return precise->isLoaded(); }, 20000));
        QCOMPARE(precise->set(PointSet::Exact).points.size(), found.size());
        for (size_t r = 0; r < found.size(); ++r) {
            // Compared byte for byte, because QCOMPARE on doubles accepts small rounding
            // differences, and the CSV is expected to lose none of the digits.
            QVERIFY(std::memcmp(&precise->set(PointSet::Exact).points[r].time, &found[r].time,
                                sizeof(double)) == 0);
            QVERIFY(std::memcmp(&precise->set(PointSet::Exact).points[r].power, &found[r].power,
                                sizeof(double)) == 0);
        }
    }

    void exactFrontWithoutAnExplorationOrStopped() {
        QVERIFY(frame_->loadSource(source("loop.s", kLoopProgram)));
        selectLoopSpace(frame_->loader().grid());
        frame_->exactFront();
        waitUntil([this] { return !frame_->frontJob().IsRunning(); });
        frame_->timerTick();
        QCOMPARE(windowTitles(frame_->mdiArea()),
                 QStringList({"Plot - " + resultPath("loop.s.front.txt"),
                              resultPath("loop.s.out.txt"), resultPath("loop.s.front.txt")}));
        auto* plot = qobject_cast<PlotWindow*>(frame_->mdiArea()->subWindowList().first());
        QVERIFY(QTest::qWaitFor([plot] { return plot->isLoaded(); }, 20000));
        // No rep or par file: the front alone, and nothing said to be missing.
        QVERIFY(plot->set(PointSet::All).points.empty());
        QCOMPARE(plot->set(PointSet::Exact).points.size(), frame_->frontJob().front().size());
        // The series does not exist at all, as opposed to existing with no points in it.
        QVERIFY(!plot->paretoSeries());
        QVERIFY2(plot->chart()->title().startsWith("loop.s.front.txt: 0 configurations, "),
                 qPrintable(plot->chart()->title()));
        QVERIFY(plot->detailLabel()->text().startsWith("Point at"));
        QVERIFY2(plot->comparisonLabel()->text().startsWith("No exploration to compare with"),
                 qPrintable(plot->comparisonLabel()->text()));
        // The search itself writes no report, so a later plot cannot mistake one for the result of
        // an exploration.
        QVERIFY(!QFile::exists(resultPath("loop.s.rep.txt")));

        // An exploration of another selection is not compared with this front.
        SelectionGrid& grid = frame_->loader().grid();
        frame_->explore();
        waitUntil([this] { return !frame_->exploreJob().IsRunning(); });
        frame_->timerTick();
        // The voltage row is narrowed after the exploration has run, so its files describe four
        // voltages while the search that follows covers one.
        grid.clearRow(SupplyVoltage);
        grid.select(SupplyVoltage, 5);
        frame_->exactFront();
        waitUntil([this] { return !frame_->frontJob().IsRunning(); });
        frame_->timerTick();
        QVERIFY2(frame_->frontComparison().startsWith("Not compared"),
                 qPrintable(frame_->frontComparison()));

        // Stopped: nothing opens, and the front file holds its header alone.
        frame_->mdiArea()->closeAllSubWindows();
        // Closed windows are deleted through deferred events, and waitUntil() does not run the
        // event loop. They are delivered by hand so that the old windows are gone when the area is
        // checked for being empty.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(frame_->loadSource(source("endless.s", kEndlessProgram)));
        frame_->exactFront();
        frame_->timerTick();
        QCOMPARE(frame_->paneText(1), QString("Searching 1 sec"));
        frame_->abortJob();
        waitUntil([this] { return !frame_->jobRunning(); });
        QCOMPARE(frame_->paneText(1), QString("Aborted!"));
        QVERIFY(frame_->mdiArea()->subWindowList().isEmpty());
        QFile file(resultPath("endless.s.front.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A single line end means that the header is there and no row follows it.
        QCOMPARE(file.readAll().count('\n'), 1);
    }

    void resultWindowsAreRestoredOnRestart() {
        QVERIFY(frame_->loadSource(source("loop.s", kLoopProgram)));
        selectLoopSpace(frame_->loader().grid());
        frame_->simulate();
        waitUntil([this] { return !frame_->jobRunning(); });
        frame_->timerTick();
        frame_->command(PlotCommand)->trigger();
        QMdiArea* area = frame_->mdiArea();
        auto* plot = qobject_cast<PlotWindow*>(area->activeSubWindow());
        QVERIFY(plot);
        QVERIFY(QTest::qWaitFor([plot] { return plot->isLoaded(); }, 20000));
        // The log scale and the colouring are changed so that the restart has settings of the
        // plot's own to bring back, not just its place.
        plot->setLogScale(true);
        plot->setColourBy(SupplyVoltage);
        const QString gone = source("gone.txt", "soon deleted\n");
        openResultWindow(area, gone);
        const QList<QMdiSubWindow*> windows = area->subWindowList(QMdiArea::CreationOrder);
        QCOMPARE(windows.size(), 4); // out, rep, plot, gone
        // Set before the window is minimised below, because this is the geometry it must return to
        // at the end of the test.
        windows[0]->setGeometry(10, 20, 300, 200);
        windows[1]->setGeometry(40, 50, 420, 260);
        qobject_cast<ResultWindow*>(windows[1])->tabs()->setCurrentIndex(1); // the table
        windows[2]->setGeometry(80, 30, 500, 380);
        windows[3]->setGeometry(5, 5, 200, 100);
        windows[0]->showMinimized();
        // Activated last, after the other window was minimised, so that the report is in front
        // when the frame closes.
        area->setActiveSubWindow(windows[1]); // in front
        QStringList stacking;
        QList<QRect> geometries;
        // The minimised window is checked on its own later, and the deleted file's window must not
        // return, so both stay out of the expected lists. The comma keeps the two appends under
        // the one condition.
        for (QMdiSubWindow* w : area->subWindowList(QMdiArea::StackingOrder))
            if (w != windows[3] && w != windows[0])
                stacking << w->windowTitle(), geometries << w->geometry();
        QVERIFY(frame_->close());
        QVERIFY(QFile::remove(gone)); // its window does not come back

        Frame restarted(dir_->path().toStdString());
        // The same size as the first frame has, so that the restored windows meet an area with the
        // same room.
        restarted.resize(1000, 700);
        // Building a frame opens nothing from the last session; that is left to restoreSettings().
        QVERIFY(restarted.mdiArea()->subWindowList().isEmpty());
        restarted.restoreSettings();
        restarted.show();
        QMdiArea* again = restarted.mdiArea();
        QStringList restoredStacking;
        QList<QRect> restoredGeometries;
        QMdiSubWindow* minimized = nullptr;
        for (QMdiSubWindow* w : again->subWindowList(QMdiArea::StackingOrder)) {
            if (w->windowTitle() == resultPath("loop.s.out.txt")) {
                minimized = w;
                continue;
            }
            restoredStacking << w->windowTitle(), restoredGeometries << w->geometry();
        }
        // A window restored for the deleted file would make this list longer than the expected
        // one.
        QCOMPARE(restoredStacking, stacking);
        QCOMPARE(restoredGeometries, geometries);
        QVERIFY(minimized && minimized->isMinimized());
        QCOMPARE(again->activeSubWindow()->windowTitle(), resultPath("loop.s.rep.txt"));
        for (QMdiSubWindow* w : again->subWindowList()) {
            QCOMPARE(w->isMinimized(), w->windowTitle() == resultPath("loop.s.out.txt"));
            if (auto* text = qobject_cast<ResultWindow*>(w);
                text && text->path() == resultPath("loop.s.rep.txt"))
                QCOMPARE(text->tabs()->currentIndex(), 1);
            if (auto* p = qobject_cast<PlotWindow*>(w)) {
                // Waits for the layout as well as for the data, since both are completed through
                // the event loop after the window has been restored.
                QVERIFY(QTest::qWaitFor([p] { return p->isLoaded() && p->isLaidOut(); }, 20000));
                QVERIFY(p->logScaleBox()->isChecked());
                QCOMPARE(p->colourParameter(), int(SupplyVoltage));
                // Four supply voltages were selected, and colouring by voltage gives each its own
                // series.
                QCOMPARE(p->allSeries().size(), size_t(4));
            }
        }
        // The minimised window comes back to where it was before it was minimised.
        minimized->showNormal();
        // A minimised window has a small geometry of its own, so the normal one must have been
        // saved separately.
        QCOMPARE(minimized->geometry(), QRect(10, 20, 300, 200));
    }

    void filesNamedAtStartAreOpened() {
        const QString quick = source("quick.s", kQuickProgram);
        frame_->openFiles({quick});
        QVERIFY(frame_->isLoaded());
        QCOMPARE(frame_->paneText(3), QString("code/data=48/4 (byte) - quick.s"));
        frame_->simulate();
        waitUntil([this] { return !frame_->jobRunning(); });
        frame_->timerTick();
        const int before = frame_->mdiArea()->subWindowList().size();

        Frame second(dir_->path().toStdString());
        // Result files can be opened without loading a program. The report brings its plot along,
        // while the output file opens as text alone, so two names give three windows.
        second.openFiles({resultPath("quick.s.rep.txt"), resultPath("quick.s.out.txt")});
        QStringList titles = windowTitles(second.mdiArea());
        QCOMPARE(titles, QStringList({resultPath("quick.s.rep.txt"),
                                      "Plot - " + resultPath("quick.s.rep.txt"),
                                      resultPath("quick.s.out.txt")}));
        QVERIFY(!second.isLoaded());
        QCOMPARE(before, 2);
    }

    void aboutNamesTheVersion() {
        MessageBoxCatcher catcher;
        frame_->about();
        QCOMPARE(catcher.captions, QStringList{"About"});
        QVERIFY(catcher.texts.value(0).contains("Corvida"));
        // Names the version literally, so this line has to change together with the application's
        // version.
        QVERIFY(catcher.texts.value(0).contains("1.6"));
    }
};

// Supplies main() with the application object that widgets need. The include after it brings in
// the meta-object code, which is required because a class with Q_OBJECT is defined in this source
// file rather than in a header.
QTEST_MAIN(FrameTest)
#include "frame_test.moc"
