/*
 * Starts a child program with posix_spawn and turns the way it ended into a bool and a sentence
 * for the caller. The short runProgram packs its arguments into a ProgramRun and calls the full
 * one, which queues the redirection, folder and process group, spawns, and passes the pid to
 * waitFor. waitFor tells only how the waiting ended; the raw status comes back through a reference
 * and is judged in runProgram. The remaining helpers answer questions about paths on disk.
 */
#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

extern char** environ;

namespace corvida {
namespace {

std::string baseName(const std::string& program) {
    return std::filesystem::path(program).filename().string();
}

enum class Wait { Exited, Stopped, Lost };

// Time the process group gets between SIGTERM and SIGKILL.
constexpr std::chrono::seconds kGraceAfterStop{2};

// Waits for `pid`, ending its process group when `stop` is raised. Polling (not a blocking wait
// that a signal interrupts) because the signal that raises `stop` may reach any thread.
Wait waitFor(pid_t pid, const std::atomic<bool>* stop, int& status) {
    using namespace std::chrono;
    // The sleep doubles from 1 ms while it is below 20, so it runs 1, 2, 4, 8, 16, 32 and stays at
    // 32: a short program is noticed quickly, a long one costs few wakeups.
    auto pause = milliseconds(1);
    bool ended = false;
    bool killed = false;
    steady_clock::time_point endedAt;
    for (;;) {
        // Without a stop flag this blocks, and the loop repeats only after EINTR. With one,
        // WNOHANG returns 0 while the child runs, which falls through to the checks below.
        const pid_t got = waitpid(pid, &status, stop ? WNOHANG : 0);
        // Once SIGTERM was sent the result is Stopped, even if the program still managed to exit
        // with status 0.
        if (got == pid) return ended ? Wait::Stopped : Wait::Exited;
        if (got < 0 && errno != EINTR) return Wait::Lost;
        if (stop && !ended && stop->load(std::memory_order_relaxed)) {
            // A negative pid addresses the whole group. This relies on runProgram having made the
            // child a group leader, which it does whenever a stop flag is given.
            kill(-pid, SIGTERM);
            ended = true;
            endedAt = steady_clock::now();
        }
        // A program that ignores the request is not waited for forever.
        if (ended && !killed && steady_clock::now() - endedAt > kGraceAfterStop) {
            kill(-pid, SIGKILL);
            killed = true;
        }
        if (stop) {
            std::this_thread::sleep_for(pause);
            if (pause < milliseconds(20)) pause *= 2;
        }
    }
}

} // namespace

bool runProgram(const std::string& program, const std::vector<std::string>& argv,
                const std::string& workingDirectory, const std::string& stderrPath) {
    // The reason is dropped here, and how.stop stays null, so the child remains in the caller's
    // process group.
    std::string failure;
    ProgramRun how;
    how.workingDirectory = workingDirectory;
    how.stderrPath = stderrPath;
    return runProgram(program, argv, how, failure);
}

bool runProgram(const std::string& program, const std::vector<std::string>& argv,
                const ProgramRun& how, std::string& failure) {
    const std::string name = baseName(program);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // posix_spawn finds the end of the arguments by this null entry. The other entries borrow the
    // strings of argv, which outlive the call.
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        failure = "could not start " + name;
        return false;
    }
    posix_spawnattr_init(&attributes);
    // Holds the first error. Each later step runs only while it is 0, so a failed step skips the
    // spawn but still reaches the two destroy calls.
    int rc = 0;
    // The file is opened before the change of folder, so a relative path means the caller's.
    if (!how.stderrPath.empty())
        rc = posix_spawn_file_actions_addopen(&actions, 2, how.stderrPath.c_str(),
                                              O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
    if (rc == 0 && !how.workingDirectory.empty())
        rc = posix_spawn_file_actions_addchdir_np(&actions, how.workingDirectory.c_str());
    // A group of its own: a stop ends the program and whatever it started, not just the first.
    if (rc == 0 && how.stop) rc = posix_spawnattr_setpgroup(&attributes, 0);
    if (rc == 0) rc = posix_spawnattr_setflags(&attributes, how.stop ? POSIX_SPAWN_SETPGROUP : 0);
    pid_t pid = 0;
    if (rc == 0)
        rc = posix_spawn(&pid, program.c_str(), &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) {
        failure = "could not start " + name;
        if (!how.workingDirectory.empty()) failure += " in " + how.workingDirectory;
        // The posix_spawn family returns the error number instead of setting errno, hence
        // strerror(rc).
        failure += std::string(": ") + std::strerror(rc);
        return false;
    }

    int status = 0;
    switch (waitFor(pid, how.stop, status)) {
    case Wait::Exited: break;
    case Wait::Stopped: failure = name + " was stopped"; return false;
    case Wait::Lost: failure = name + " could not be waited for"; return false;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    if (WIFEXITED(status))
        failure = name + " exited with status " + std::to_string(WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
        failure = name + " was ended by signal " + std::to_string(WTERMSIG(status)) + " (" +
                  strsignal(WTERMSIG(status)) + ")";
    else
        failure = name + " failed";
    return false;
}

bool isExecutableFile(const std::string& path) {
    struct stat st;
    // stat follows links, so a link to an executable file counts. The regular file test is needed
    // because X_OK on a folder means permission to search it.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string executableDirectory() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path().string();
}

} // namespace corvida
