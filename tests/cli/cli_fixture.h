#pragma once
// Runs the real `corvida` executable as a child process in a scratch working directory.
#include "tests/support/programs.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace corvida::testing {

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

class CliTest : public ::testing::Test {
  protected:
    // Starts corvida in the scratch folder with stdout and stderr going to files.
    // `tag` names the output files, for processes that run at the same time.
    pid_t start(const std::vector<std::string>& args, const std::string& tag = "") {
        std::vector<std::string> argv = {"corvida"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> raw;
        for (std::string& a : argv)
            raw.push_back(a.data());
        raw.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, dir_.path().c_str());
        posix_spawn_file_actions_addopen(&actions, 1, (dir_ / ("stdout" + tag + ".txt")).c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, (dir_ / ("stderr" + tag + ".txt")).c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, CORVIDA_CLI_PATH, &actions, nullptr, raw.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    Result finish(pid_t pid, const std::string& tag = "") {
        Result r;
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
        r.out = readFile(dir_ / ("stdout" + tag + ".txt"));
        r.err = readFile(dir_ / ("stderr" + tag + ".txt"));
        return r;
    }
    Result corvida(const std::vector<std::string>& args) { return finish(start(args)); }

    void program(const char* text, const std::string& name = "prog.s") {
        writeFile(dir_ / name, text);
    }
    // Rows of a result file after its header.
    size_t rows(const std::string& file, std::string_view header) {
        const std::vector<std::string> lines = readLines(dir_ / file);
        EXPECT_FALSE(lines.empty()) << file;
        if (lines.empty()) return 0;
        EXPECT_EQ(lines[0], header) << file;
        for (const std::string& line : lines)
            EXPECT_EQ(line.size(), header.size()) << file;
        return lines.size() - 1;
    }
    // The final "Done!" (or, after a stop, "Stopped!") progress of a job: done and total.
    static std::pair<long, long> finalProgress(const std::string& err) {
        std::smatch m;
        if (!std::regex_search(err, m, std::regex(R"((?:Done|Stopped)! \d+ sec  (\d+)/(\d+))")))
            return {-1, -1};
        return {std::stol(m[1]), std::stol(m[2])};
    }

    ScratchFolder dir_;
};

} // namespace corvida::testing
