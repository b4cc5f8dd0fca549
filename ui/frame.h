#pragma once
// The workbench's main window: an MDI frame that owns the loader and the two jobs, offers the
// commands in its menu (enabled by whether a job runs and a program is loaded), reports progress
// in its status bar once a second while a job runs, and opens the result windows when a job
// ends or a load fails.

#include "core/selection_checks.h"
#include "plot_window.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class QLabel;
class QMdiArea;
class QMenu;
class QProgressBar;

namespace corvida {
class Loader;
class SimulateJob;
class ExploreJob;
class FrontJob;
} // namespace corvida

namespace corvida::ui {

class JobWindow;

class Frame : public QMainWindow {
    Q_OBJECT
  public:
    // Run flags: which result windows to open when the running job ends.
    static constexpr uint32_t kSimulationStarted = 1u << 0;
    static constexpr uint32_t kExplorationStarted = 1u << 1;
    static constexpr uint32_t kFrontStarted = 1u << 2;

    // `directory` is the working directory at start-up; intermediate and result files go there.
    explicit Frame(const std::string& directory, QWidget* parent = nullptr);
    ~Frame() override;

    Loader& loader() { return *loader_; }
    SimulateJob& simulateJob() { return *simulateJob_; }
    ExploreJob& exploreJob() { return *exploreJob_; }
    FrontJob& frontJob() { return *frontJob_; }
    QMdiArea* mdiArea() const { return mdiArea_; }
    // The menu action with command identifier `id`, or nullptr.
    QAction* command(int id) const;
    // Status-bar panes 0 to 3; pane 0 is the message line.
    QString paneText(int pane) const;
    QLabel* pane(int index) const;
    QTimer& jobTimer() { return jobTimer_; }
    // Beside the panes while a job runs: percent done, time left and configurations per second.
    QProgressBar* progressBar() const { return progressBar_; }
    // The window that shows the running job; null when none runs.
    JobWindow* jobWindow() const;

    bool isLoaded() const { return loaded_; }
    uint32_t runFlags() const { return runFlags_; }
    int seconds() const { return seconds_; }
    bool jobRunning() const;

    // Applies the enabling rules to every command; done whenever a menu opens.
    void updateCommandStates();

    // The commands.
    void loadApplication();
    // The load itself: builds a C source (or assembles a ".s" file) and reports the outcome.
    bool loadSource(const QString& path);
    // Several C sources are built as the files of one program; the result files follow the
    // first. An assembly file is a program alone.
    bool loadSources(const QStringList& paths);
    void setParameters();
    void abortJob();
    void simulate();
    void explore();
    // The exact Pareto front of the selection, compared with the last exploration's par file.
    void exactFront();
    void about();
    void plotLastResults();
    // How the last exploration's front compares with the last exact front, or why it was not
    // compared; empty before the first exact front.
    const QString& frontComparison() const { return frontComparison_; }

    // One tick of the job timer: progress while a job runs, the result windows once it has ended.
    void timerTick();

    // Opens files named at start-up: a C or assembly source is loaded, a result file shown (a
    // rep file with its plot too).
    void openFiles(const QStringList& paths);
    // The selection, the window's geometry and state and the result windows' arrangement, kept
    // with QSettings between sessions.
    void restoreSettings();
    void saveSettings() const;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void createMenus();
    void createStatusBar();
    // Follows the Optimise command's check mark: the loader's compiler flags and the setting.
    void toggleOptimisation();
    QAction* addCommand(QMenu* menu, const QString& text, int id, const QString& tip,
                        void (Frame::*handler)());
    // What the workbench says before a job starts: the size of the space (which the 32-bit
    // progress counter cannot always hold) and, for an exploration, why it would find nothing.
    // Returns false when the user cancels the job there.
    bool warnBeforeStart(JobKind kind);
    void warnAfterJob();
    // What went wrong with an exact front, if anything.
    void warnAfterFront();
    void startJob(JobKind kind);
    void showProgress(const QString& state);
    void openResultWindows();
    void openFrontWindows();
    // Compares the par file with the front just found (frontComparison).
    void compareFront();
    PlotSources frontPlotSources() const;
    void openJobWindow(JobKind kind);
    void closeJobWindow();
    QString selectionSummary() const;

    std::unique_ptr<Loader> loader_;
    std::unique_ptr<SimulateJob> simulateJob_;
    std::unique_ptr<ExploreJob> exploreJob_;
    std::unique_ptr<FrontJob> frontJob_;

    QMdiArea* mdiArea_ = nullptr;
    QLabel* panes_[4] = {};
    std::map<int, QAction*> commands_;
    QTimer jobTimer_;
    QProgressBar* progressBar_ = nullptr;
    QPointer<JobWindow> jobWindow_;
    QElapsedTimer jobClock_;
    uint64_t jobSpace_ = 0;
    // The last comparison, and the front file (and its time) it belongs to.
    QString frontComparison_;
    QString comparedFront_;
    QDateTime comparedFrontTime_;

    bool loaded_ = false;
    uint32_t runFlags_ = 0;
    int seconds_ = 0;
};

} // namespace corvida::ui
