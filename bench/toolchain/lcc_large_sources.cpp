// lcc_large_sources [--sizes MB,MB,...] [--compare OTHER_LCC]: the compiler's time and peak memory
// (whole-process figures) on generated sources of each size, of four kinds: one long constant
// expression, many small functions, a large table of integer constants, a long string literal.
// With --compare, OTHER_LCC compiles the same sources in the same run and the ratios are shown.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each kind appends whole pieces until the text reaches `bytes`, then closes the program, so the
// result overshoots by part of a piece plus the ending. A kind that matches none of the three
// names gets the string literal.
std::string generate(const std::string& kind, size_t bytes) {
    std::string s;
    // The extra 200 covers that overshoot, so the text grows without being reallocated and copied.
    s.reserve(bytes + 200);
    if (kind == "expression") {
        s = "int main(void) { return 0";
        while (s.size() < bytes)
            s += "+1";
        s += "; }\n";
    } else if (kind == "functions") {
        for (int i = 0; s.size() < bytes; ++i)
            s += "int f" + std::to_string(i) + "(int a, int b) { int c = a * " +
                 std::to_string(i % 97) + " + b; if (c > 7) c -= b; return c; }\n";
        s += "int main(void) { return f1(2, 3); }\n";
    } else if (kind == "table") {
        s = "int t[] = {";
        for (int i = 0; s.size() < bytes; ++i)
            s += std::to_string(i * 7919 % 100000) + ",";
        // The last loop item left a comma, so a final 1 closes the list.
        s += "1};\nint main(void) { return t[3]; }\n";
    } else {
        s = "char s[] = \"";
        while (s.size() < bytes)
            s += "abcdefghijklmnopqrstuvwxyz0123456789";
        s += "\";\nint main(void) { return s[3]; }\n";
    }
    return s;
}

struct Figures {
    bool ok = false;
    double seconds = 0;
    double peakMiB = 0;
};

// Runs one compiler to its end and measures it. A failed fork returns the defaults: not ok, zero
// figures.
Figures compile(const std::string& lcc, const fs::path& in, const fs::path& out) {
    std::vector<std::string> args = {lcc, "-target=mips-ultrix", in.string(), out.string()};
    // These pointers lead into the strings of `args`, so `args` must be complete before they are
    // taken and must stay unchanged until execv.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Taken before the fork, so the time includes creating the process and loading the compiler.
    const auto start = std::chrono::steady_clock::now();
    Figures f;
    // fork, not a spawn that shares this process's memory: the child's peak would count ours
    const pid_t pid = fork();
    if (pid < 0) return f;
    if (pid == 0) {
        // The child's diagnostics are dropped, as they would break up the table on a terminal.
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        execv(lcc.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the stdio flush: with --compare, the parent's
        // half-printed row may sit in the copied buffer and would come out twice.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 reports this child's own usage; RUSAGE_CHILDREN would give the largest peak of all
    // children so far.
    wait4(pid, &status, 0, &usage);
    f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Linux gives ru_maxrss in KiB: 2048 becomes 2.0.
    f.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    // A compiler killed by a signal counts as refused, like one with a nonzero status.
    f.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return f;
}

} // namespace

int main(int argc, char** argv) {
    std::string lcc = CORVIDA_LCC_EXECUTABLE, other;
    std::vector<double> sizes = {1, 10, 50};
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--compare") {
            other = argv[i + 1];
        } else if (a == "--sizes") {
            // The given list replaces the default sizes.
            sizes.clear();
            std::stringstream list(argv[i + 1]);
            for (std::string item; std::getline(list, item, ',');)
                sizes.push_back(std::atof(item.c_str()));
        } else {
            std::fprintf(stderr, "usage: lcc_large_sources [--sizes MB,...] [--compare LCC]\n");
            return 2;
        }
    }
    const fs::path dir =
        fs::temp_directory_path() / ("lcc_large_sources." + std::to_string(getpid()));
    fs::create_directories(dir);
    std::printf("%-10s %6s  %9s %9s %7s %8s", "kind", "MB", "seconds", "peak MiB", "x size",
                "status");
    if (!other.empty())
        std::printf("  %9s %9s %8s  %7s %7s", "seconds", "peak MiB", "status", "time", "memory");
    std::printf("\n");
    for (const char* kind : {"expression", "functions", "table", "string"})
        for (double mb : sizes) {
            const fs::path in = dir / "source.i", out = dir / "out.s";
            double size = 0;
            {
                // gone before the compiler starts: a child's peak counts what it was spawned with
                const std::string source = generate(kind, static_cast<size_t>(mb * 1e6));
                // The temporary stream closes at the end of this statement, so the file is
                // complete before a compiler opens it.
                std::ofstream(in, std::ios::binary) << source;
                // In MiB, to match the peak: 10 MB asked for is about 9.54 here.
                size = static_cast<double>(source.size()) / (1 << 20);
            }
            const Figures f = compile(lcc, in, out);
            std::printf("%-10s %6.1f  %9.2f %9.1f %7.1f %8s", kind, mb, f.seconds, f.peakMiB,
                        f.peakMiB / size, f.ok ? "ok" : "refused");
            if (!other.empty()) {
                const Figures g = compile(other, in, out);
                // The ratios divide the first compiler's figures by the other's: 2.00 under time
                // means it took twice as long.
                std::printf("  %9.2f %9.1f %8s  %7.2f %7.2f", g.seconds, g.peakMiB,
                            g.ok ? "ok" : "refused", f.seconds / g.seconds, f.peakMiB / g.peakMiB);
            }
            std::printf("\n");
            std::fflush(stdout);
        }
    fs::remove_all(dir);
    // A refused source shows only in its row; the exit status stays 0.
    return 0;
}
