/*
 * Runs a program to its end with standard output sent to a file, then returns that file's text and
 * a shell-style status; standard input and error stay the caller's.
 */
#include "captured_run.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace corvida::testing {

CapturedRun runCaptured(const std::filesystem::path& program, const std::vector<std::string>& args,
                        const std::filesystem::path& outputFile) {
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    // These pointers reach into argv's own strings, so argv must stay unchanged until the spawn.
    for (std::string& a : argv)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    CapturedRun run;
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.status = 127;
        return run;
    }
    int status = 0;
    // A signal caught here can interrupt the wait, which then starts again.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // An exit code passes through as it is; death by signal 9 gives 128 + 9 = 137.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.output = readFile(outputFile);
    return run;
}

} // namespace corvida::testing
