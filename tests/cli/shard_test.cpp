// Sharded sweeps end to end: real `corvida` processes write shards and merge them in a scratch
// folder, and the merged files are compared byte for byte with one process's sweep.
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

// posix_spawn takes the child's environment explicitly. Passing this one gives each corvida
// process the same variables as the test program.
extern char** environ;

namespace corvida {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::writeFile;

// Prints one character per run that depends on a register carried from run to run ($16 counts
// the runs), so a shard that did not recreate the state of the runs before it prints the wrong
// characters.
constexpr const char* kCountingProgram = ".text\n"
                                         "__initialize__:\n"
                                         "j $31\n"
                                         "main:\n"
                                         "la $8,-1\n"
                                         "addiu $16,$16,1\n"
                                         "addiu $9,$16,48\n"
                                         "sb $9,0($8)\n"
                                         "j $31\n";

// Like the counting program, but its fifth run jumps out of its code.
constexpr const char* kFifthRunLeavesProgram = ".text\n"
                                               "__initialize__:\n"
                                               "j $31\n"
                                               "main:\n"
                                               "la $8,-1\n"
                                               "addiu $16,$16,1\n"
                                               "addiu $9,$16,48\n"
                                               "sb $9,0($8)\n"
                                               "la $10,5\n"
                                               "beq $16,$10,L.away\n"
                                               "j $31\n"
                                               "L.away:\n"
                                               "la $8,40000\n"
                                               "j $8\n";

// 48 configurations; the 128-byte instruction cache (a quarter of them) cannot hold 4 lines of
// 64 bytes and is refused.
const std::vector<std::string> kSweep = {"--set", "ICacheSize=128,256,512,1K",
                                         "--set", "ICacheLine=64",
                                         "--set", "ICacheAssoc=4",
                                         "--set", "DCacheSize=1K,2K",
                                         "--set", "CpuIBusCode=all",
                                         "--set", "SupplyVoltage=2.0,3.3"};

// The outcome of one finished process. The status stays -1 when the process did not exit by
// itself, for example after a signal, so a crash cannot be mistaken for any exit code.
struct Result {
    int status = -1;
    // Everything the process wrote to stderr. Its stdout is not kept.
    std::string err;
};

using Snapshot = std::map<std::string, std::string>;

// Each test gets its own fixture, and with it its own scratch folder. Sources and logs lie at the
// top of that folder and the processes run in subfolders, so a listing of a work folder shows just
// what corvida left there. Processes come from start() and must each be handed to finish();
// corvida() does both for a single command.
class ShardTest : public ::testing::Test {
  protected:
    // Writes count.s and fir.c to the test's folder; returns the names of those that can be built
    // here (fir.c only when the build placed the C toolchain beside corvida).
    std::vector<std::string> writeBothPrograms() {
        writeFile(dir_ / "count.s", kCountingProgram);
        writeFile(dir_ / "fir.c", readFile(CORVIDA_EXAMPLES_DIR "/fir.c"));
        // The toolchain counts as present only when both programs lie in the folder of the corvida
        // binary. Otherwise fir.c is still written, but its name is not returned, so the tests
        // loop over count.s alone.
        const fs::path bin = fs::path(CORVIDA_CLI_PATH).parent_path();
        if (fs::exists(bin / "cpp") && fs::exists(bin / "lcc")) return {"count.s", "fir.c"};
        return {"count.s"};
    }

    // Starts corvida in `folder`; its stdout and stderr go to files outside every work folder.
    pid_t start(const fs::path& folder, std::vector<std::string> args) {
        // A number per process keeps the logs of shards that run at the same time apart.
        const std::string log = dir_ / ("log-" + std::to_string(logs_++));
        // The program name takes the place of argv[0]. It has to go in before the pointers below
        // are collected, because inserting can move the strings.
        args.insert(args.begin(), "corvida");
        std::vector<char*> raw;
        for (std::string& a : args)
            raw.push_back(a.data());
        // The argument array must end in a null pointer. The pointers before it lead into the
        // strings of args, which live until the spawn call has returned.
        raw.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The folder changes in the child alone, so the test program stays where it is and several
        // children can work in different folders at once. The actions run in the order they are
        // added, so a relative log path would be looked up in the work folder.
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        pid_t pid = -1;
        // posix_spawn returns the error number itself, with 0 for success. The check is an EXPECT
        // because an ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(posix_spawn(&pid, CORVIDA_CLI_PATH, &actions, nullptr, raw.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // Remembered for finish(), which is given just the process id. If the system hands out an
        // id again after its process was waited for, the new log replaces the old entry.
        logOf_[pid] = log;
        return pid;
    }
    // Blocks until the process ends, then collects its status and log. It works once per process,
    // since waiting also releases the id.
    Result finish(pid_t pid) {
        Result r;
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
        // Read after the wait, when the process can write no more, so the text is complete.
        r.err = readFile(logOf_[pid]);
        return r;
    }
    // Runs one command to its end, for steps that must not overlap with others.
    Result corvida(const fs::path& folder, const std::vector<std::string>& args) {
        return finish(start(folder, args));
    }

    // Creates the folder if needed; one that exists already is returned with its contents.
    fs::path folder(const std::string& name) {
        const fs::path f = dir_.path() / name;
        fs::create_directories(f);
        return f;
    }

    // Runs the N shards of a sweep of `source` in `f`, all at once.
    void runShards(const fs::path& f, const std::string& source, uint32_t n,
                   int expectedStatus = 0) {
        std::vector<pid_t> running;
        // Shard numbers start at 1, so a split in three passes 1/3, 2/3 and 3/3. All are started
        // before the first wait, which lets them overlap in the same folder.
        for (uint32_t k = 1; k <= n; ++k) {
            std::vector<std::string> args = {"simulate", source};
            args.insert(args.end(), kSweep.begin(), kSweep.end());
            args.insert(args.end(), {"--shard", std::to_string(k) + "/" + std::to_string(n)});
            running.push_back(start(f, args));
        }
        // Waiting in the order of the numbers is fine whatever order they finish in: an ended
        // child keeps its status until it is waited for.
        for (uint32_t k = 1; k <= n; ++k)
            expectShardStatus(finish(running[k - 1]), expectedStatus, k);
    }
    // A negative expected status turns the check off, for sweeps whose shards may end differently
    // from one another.
    static void expectShardStatus(const Result& r, int expected, uint32_t k) {
        if (expected >= 0) {
            EXPECT_EQ(r.status, expected) << "shard " << k << r.err;
        }
    }

    // The reference for the merges: the same selection as runShards, in one process and without
    // --shard.
    Result single(const fs::path& f, const std::string& source) {
        std::vector<std::string> args = {"simulate", source};
        args.insert(args.end(), kSweep.begin(), kSweep.end());
        return corvida(f, args);
    }

    // A way to spoil a copy of a folder of shards, and what the refused merge must say.
    struct SpoiltShards {
        // Names the copied folder as well as the failure messages, so it must be unique among the
        // cases that share a prefix.
        const char* what;
        std::function<void(const fs::path&)> spoil;
        const char* message;
    };
    // Merges a spoilt copy of `base` per case (named `prefix` and the case): each is refused
    // with its message and leaves every file of its folder as it was.
    void expectRefusedMerges(const fs::path& base, const std::string& source,
                             const std::vector<SpoiltShards>& cases, const std::string& prefix) {
        for (const SpoiltShards& c : cases) {
            const fs::path f = dir_.path() / (prefix + c.what);
            // Without options this copies the files directly in the folder and no deeper, which is
            // enough because the shards of a base folder lie side by side.
            fs::copy(base, f);
            c.spoil(f);
            // Taken after the spoiling, so the damage itself belongs to the expected state and any
            // difference later comes from the merge.
            const Snapshot before = snapshot(f);
            const Result r = corvida(f, {"merge", source});
            // Status 1 is a merge that was understood but refused. A mistake on the command line
            // would give 2, as the usage test checks.
            EXPECT_EQ(r.status, 1) << c.what << r.err;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
            EXPECT_EQ(snapshot(f), before) << c.what;
        }
    }

    // Maps file names to whole contents. Just the top level is listed, with a subfolder counting
    // as one entry. Comparing two snapshots finds added, removed and changed files, but not a file
    // rewritten with the same bytes.
    static Snapshot snapshot(const fs::path& f) {
        Snapshot files;
        for (const fs::directory_entry& e : fs::directory_iterator(f))
            files[e.path().filename().string()] = readFile(e.path().string());
        return files;
    }

    static void expectSameResults(const fs::path& merged, const fs::path& one,
                                  const std::string& name, const std::string& what) {
        // Compares the three text results of a simulate sweep. A failed ASSERT leaves this helper
        // only; the calling test goes on.
        for (const char* kind : {"out", "rep", "par"}) {
            const std::string file = name + "." + kind + ".txt";
            ASSERT_TRUE(fs::exists(merged / file)) << what << " " << file;
            EXPECT_EQ(readFile(merged / file), readFile(one / file)) << what << " " << file;
        }
    }

    testing::ScratchFolder dir_;
    int logs_ = 0;
    std::map<pid_t, std::string> logOf_;
};

// Each split is merged in a fresh folder and compared with one reference sweep per program, so a
// file left by another split cannot hide a missing result.
TEST_F(ShardTest, ShardsMergeIntoTheFilesOfOneSweep) {
    for (const std::string& name : writeBothPrograms()) {
        const std::string source = (dir_.path() / name).string();
        const fs::path one = folder("one-" + name);
        ASSERT_EQ(single(one, source).status, 0);
        if (name == "count.s") { // 36 accepted runs, each printing its carried count
            // Run n prints the character 48 + n: the first gives 49, which is '1', and the 36th
            // gives 84, which is 'T'. The 48 configurations less the 12 refused ones make 36 runs.
            ASSERT_EQ(readFile(one / "count.s.out.txt"), "123456789:;<=>?@ABCDEFGHIJKLMNOPQRST");
        }
        // A split in one is the smallest case, and 7 does not divide 48, so its shards cannot all
        // cover the same number of configurations.
        for (uint32_t n : {1u, 2u, 3u, 7u}) {
            const fs::path f = folder(name + "-" + std::to_string(n));
            runShards(f, source, n);
            const Result merged = corvida(f, {"merge", source});
            ASSERT_EQ(merged.status, 0) << name << " " << n << merged.err;
            expectSameResults(f, one, name, name + " in " + std::to_string(n) + " shards");
        }
    }
}

TEST_F(ShardTest, CsvFilesAndAnOutputFolderMergeToo) {
    writeFile(dir_ / "count.s", kCountingProgram);
    const std::string source = dir_ / "count.s";
    const fs::path one = folder("one");
    std::vector<std::string> args = {"simulate", source, "--csv"};
    args.insert(args.end(), kSweep.begin(), kSweep.end());
    ASSERT_EQ(corvida(one, args).status, 0);
    const fs::path f = folder("work");
    // Added after the reference run, so that run wrote straight into its own folder while the
    // shards write to results. The value after --shard is filled in by the loop.
    args.insert(args.end(), {"-o", "results", "--shard", "", "-q"});
    for (const char* k : {"1/3", "2/3", "3/3"}) {
        // The second argument from the end is the shard number, because -q follows it. Adding an
        // argument after -q would shift this position.
        args[args.size() - 2] = k;
        ASSERT_EQ(corvida(f, args).status, 0) << k;
    }
    // The merge must be pointed at the folder the shards wrote to. It finds them there and puts
    // the merged files beside them.
    const Result merged = corvida(f, {"merge", source, "--output-dir", "results"});
    ASSERT_EQ(merged.status, 0) << merged.err;
    expectSameResults(f / "results", one, "count.s", "CSV shards");
    for (const char* csv : {"count.s.rep.csv", "count.s.par.csv"})
        EXPECT_EQ(readFile(f / "results" / csv), readFile(one / csv)) << csv;
    EXPECT_EQ(snapshot(f).size(), 1u); // only the results folder
}

// The failing run is part of the expected result: a merge has to stop at the same run, keep the
// output up to it and report the failure as the single sweep does.
TEST_F(ShardTest, MergedSweepEndsWhereOneSweepLeavesTheCode) {
    writeFile(dir_ / "away.s", kFifthRunLeavesProgram);
    const std::string source = dir_ / "away.s";
    const fs::path one = folder("one");
    const Result r = single(one, source);
    ASSERT_EQ(r.status, 1) << r.err;
    // The fifth run stores its character before it branches away, so the 5 is still printed and
    // nothing follows it.
    ASSERT_EQ(readFile(one / "away.s.out.txt"), "12345");
    for (uint32_t n : {2u, 7u}) {
        const fs::path f = folder("split-" + std::to_string(n));
        // The -1 accepts any status from the shards. What counts here is that the merge itself
        // ends with 1 and names the cause.
        runShards(f, source, n, -1);
        const Result merged = corvida(f, {"merge", source});
        EXPECT_EQ(merged.status, 1) << merged.err;
        EXPECT_NE(merged.err.find("jumped outside its code"), std::string::npos) << merged.err;
        expectSameResults(f, one, "away.s", std::to_string(n) + " shards");
    }
}

TEST_F(ShardTest, RefusedMergeLeavesEveryFileAsItWas) {
    writeFile(dir_ / "count.s", kCountingProgram);
    writeFile(dir_ / "other/count.s", "");
    fs::create_directories(dir_.path() / "other");
    // The same file name with one more instruction. Its shards get the same names as those of the
    // real source, so only the checksum can tell them apart.
    writeFile(dir_ / "other/count.s", std::string(kCountingProgram) + "nop\n");
    const std::string source = dir_ / "count.s";
    const fs::path base = folder("base");
    runShards(base, source, 3);
    // An earlier single sweep's files, which a refused merge must not touch either.
    ASSERT_EQ(single(base, source).status, 0);
    // Text that no sweep would write. Had the real result stayed, a merge that wrongly rewrote it
    // with equal bytes would go unseen by the snapshots.
    writeFile((base / "count.s.rep.txt").string(), "an earlier result\n");

    // Puts all four files of one shard under another number. They still agree with each other, so
    // what is wrong is that the manifest names a different shard than its file name. The target
    // files exist, hence the overwrite option.
    auto copyShard = [](const fs::path& f, int from, int to) {
        for (const char* suffix : {".json", ".out.txt", ".rep.txt", ".par.txt"})
            fs::copy_file(f / ("count.s.shard-" + std::to_string(from) + "-of-3" + suffix),
                          f / ("count.s.shard-" + std::to_string(to) + "-of-3" + suffix),
                          fs::copy_options::overwrite_existing);
    };
    // Each case changes one thing in its own copy, so the message can be tied to that cause. The
    // lambdas refer to local variables and run inside expectRefusedMerges below, while those are
    // alive.
    const std::vector<SpoiltShards> cases = {
        {"missing manifest", [](const fs::path& f) { fs::remove(f / "count.s.shard-2-of-3.json"); },
         "missing shard 2 of 3"},
        {"missing rep file",
         [](const fs::path& f) { fs::remove(f / "count.s.shard-3-of-3.rep.txt"); }, "cannot read"},
        {"repeated shard", [&](const fs::path& f) { copyShard(f, 1, 2); },
         "describes shard 1 of 3"},
        {"shard of another selection",
         [&](const fs::path& f) {
             std::vector<std::string> args = {"simulate", source, "--shard", "2/3"};
             // Leaves out the last value but keeps the --set before it, which then takes the
             // longer list of voltages pushed next. The new shard 2 of 3 replaces the original
             // files.
             args.insert(args.end(), kSweep.begin(), kSweep.end() - 1);
             args.push_back("SupplyVoltage=2.0,3.3,4.0");
             ASSERT_EQ(corvida(f, args).status, 0);
         },
         "differs in the selection of SupplyVoltage"},
        {"shard of another source",
         [&](const fs::path& f) {
             std::vector<std::string> args = {"simulate", dir_ / "other/count.s", "--shard", "3/3"};
             args.insert(args.end(), kSweep.begin(), kSweep.end());
             ASSERT_EQ(corvida(f, args).status, 0);
         },
         "differs in the source's checksum"},
        {"shard of another split",
         [&](const fs::path& f) {
             // The split is part of the file name, so this shard is added beside the three others
             // instead of replacing one.
             std::vector<std::string> args = {"simulate", source, "--shard", "1/2"};
             args.insert(args.end(), kSweep.begin(), kSweep.end());
             ASSERT_EQ(corvida(f, args).status, 0);
         },
         "different splits (of 2 and of 3)"},
        {"shard built at another level",
         [&](const fs::path& f) {
             std::vector<std::string> args = {"simulate", source, "--shard", "2/3"};
             args.insert(args.end(), kSweep.begin(), kSweep.end());
             // The source is assembly, yet the flags are compared all the same: a shard with other
             // flags is refused even when there is no C to compile.
             args.push_back("--cflags=-O0");
             ASSERT_EQ(corvida(f, args).status, 0);
         },
         "differs in the compiler flags (-O0 vs the default level)"},
        {"shard file changed",
         [](const fs::path& f) {
             // The temporary stream is closed at the end of the statement, so the extra character
             // is in the file before the merge reads it.
             std::ofstream(f / "count.s.shard-3-of-3.out.txt", std::ios::app) << "x";
         },
         "changed after its shard wrote it"},
        {"malformed manifest",
         [](const fs::path& f) { writeFile((f / "count.s.shard-1-of-3.json").string(), "{"); },
         "not valid JSON"},
    };
    expectRefusedMerges(base, source, cases, "case-");
    // The unspoilt shards merge, next to their own files, which stay as they were.
    const Snapshot before = snapshot(base);
    // The cases worked on copies, so base still holds three good shards. This also shows that the
    // refusals came from the spoiling and not from base.
    ASSERT_EQ(corvida(base, {"merge", source}).status, 0);
    const Snapshot after = snapshot(base);
    // Only the shard files must stay the same; the merged results are meant to replace the earlier
    // ones. A shard file that vanished makes at() throw, which fails the test too.
    for (const auto& [file, text] : before)
        if (file.find(".shard-") != std::string::npos) {
            EXPECT_EQ(after.at(file), text) << file;
        }
    EXPECT_EQ(after.at("count.s.out.txt"), "123456789:;<=>?@ABCDEFGHIJKLMNOPQRST");
}

// A front selection across caches, buses and voltages: 2 x 3 x 2 x 3 x 4 = 144 configurations
// with the 128-byte instruction cache refused (4 lines of 64 bytes do not fit).
const std::vector<std::string> kFrontSweep = {
    "--set", "ICacheSize=128,512",           "--set", "ICacheLine=64",   "--set", "ICacheAssoc=4",
    "--set", "DCacheSize=1K,2K,4K",          "--set", "DCacheLine=8,16", "--set", "MemBusCode=all",
    "--set", "SupplyVoltage=1.5,2.0,2.8,3.3"};

// The extra arguments come last, after the whole selection.
std::vector<std::string> frontArgs(const std::string& source, std::vector<std::string> extra) {
    std::vector<std::string> args = {"front", source};
    args.insert(args.end(), kFrontSweep.begin(), kFrontSweep.end());
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// One run with a single thread is the reference for both comparisons, so thread counts and splits
// are held to the same bytes.
TEST_F(ShardTest, FrontIsTheSameForEveryThreadCountAndEverySplit) {
    // count.s never settles (one by one throughout, the output carried); fir.c settles at once
    // (shared counters).
    for (const std::string& name : writeBothPrograms()) {
        const std::string source = (dir_.path() / name).string();
        const fs::path one = folder("front-one-" + name);
        ASSERT_EQ(corvida(one, frontArgs(source, {"--csv", "--jobs", "1"})).status, 0);
        const std::vector<std::string> files = {name + ".out.txt", name + ".front.txt",
                                                name + ".front.csv"};
        // Guards the comparisons below: without it, fronts that were all nearly empty would match
        // and prove nothing.
        ASSERT_GT(readFile(one / files[1]).size(), 200u) << name;
        for (const char* jobs : {"2", "3", "8"}) {
            const fs::path f = folder("front-jobs-" + std::string(jobs) + "-" + name);
            ASSERT_EQ(corvida(f, frontArgs(source, {"--csv", "--jobs", jobs})).status, 0);
            for (const std::string& file : files)
                EXPECT_EQ(readFile(f / file), readFile(one / file)) << file << " jobs " << jobs;
        }
        // Of the 144 configurations 72 are accepted, and 7 divides neither number, so uneven
        // shards are covered here as well.
        for (uint32_t n : {1u, 2u, 3u, 7u}) {
            const fs::path f = folder("front-" + name + "-" + std::to_string(n));
            std::vector<pid_t> running;
            for (uint32_t k = 1; k <= n; ++k)
                running.push_back(
                    start(f, frontArgs(source, {"--csv", "-q", "--shard",
                                                std::to_string(k) + "/" + std::to_string(n)})));
            for (uint32_t k = 1; k <= n; ++k)
                expectShardStatus(finish(running[k - 1]), 0, k);
            const Result merged = corvida(f, {"merge", source});
            ASSERT_EQ(merged.status, 0) << name << " " << n << merged.err;
            for (const std::string& file : files)
                EXPECT_EQ(readFile(f / file), readFile(one / file)) << file << " in " << n;
        }
    }
}

TEST_F(ShardTest, RefusedFrontMergeLeavesEveryFileAsItWas) {
    writeFile(dir_ / "count.s", kCountingProgram);
    const std::string source = dir_ / "count.s";
    const fs::path base = folder("front-base");
    for (const char* k : {"1/3", "2/3", "3/3"})
        ASSERT_EQ(corvida(base, frontArgs(source, {"-q", "--shard", k})).status, 0) << k;
    // As in the simulate test, a text no merge would write, so that any replacement shows in the
    // snapshots.
    writeFile((base / "count.s.front.txt").string(), "an earlier front\n");

    const std::vector<SpoiltShards> cases = {
        {"missing shard", [](const fs::path& f) { fs::remove(f / "count.s.shard-3-of-3.json"); },
         "missing shard 3 of 3"},
        {"repeated shard",
         [](const fs::path& f) {
             // A front shard has a points file and a front file where a simulate shard has its rep
             // and par files, so the list of copied files differs from the one above.
             for (const char* suffix : {".json", ".out.txt", ".front.txt", ".front-points.txt"})
                 fs::copy_file(f / ("count.s.shard-1-of-3" + std::string(suffix)),
                               f / ("count.s.shard-2-of-3" + std::string(suffix)),
                               fs::copy_options::overwrite_existing);
         },
         "describes shard 1 of 3"},
        {"shard of another command",
         [&](const fs::path& f) {
             // The selection is the same as in the front shards, which leaves the command as the
             // difference to be reported.
             std::vector<std::string> args = {"simulate", source, "--shard", "2/3", "-q"};
             args.insert(args.end(), kFrontSweep.begin(), kFrontSweep.end());
             ASSERT_EQ(corvida(f, args).status, 0);
         },
         "differs in the command"},
        {"shard of another selection",
         [&](const fs::path& f) {
             std::vector<std::string> args = frontArgs(source, {"-q", "--shard", "3/3"});
             // Added after the MemBusCode=all already in the arguments, this second --set changes
             // the selection of that one parameter.
             args.insert(args.end(), {"--set", "MemBusCode=Bi"});
             ASSERT_EQ(corvida(f, args).status, 0);
         },
         "differs in the selection of MemBusCode"},
        {"points file changed",
         [](const fs::path& f) {
             std::ofstream(f / "count.s.shard-2-of-3.front-points.txt", std::ios::app) << "1\n";
         },
         "changed after its shard wrote it"},
    };
    expectRefusedMerges(base, source, cases, "front-case-");
    // A merge whose result files cannot all be replaced changes none of them: here the front
    // file's name is taken by a folder.
    const fs::path blocked = dir_.path() / "front-blocked";
    fs::copy(base, blocked);
    fs::remove(blocked / "count.s.front.txt");
    // The folder is given something inside because an empty one could be removed to make room for
    // the file. With content, neither a rename nor a plain remove can clear the name.
    fs::create_directories(blocked / "count.s.front.txt" / "inside");
    // If the output file were replaced before the front file failed, this text would be gone, so
    // it shows whether the merge changes all of its results or none.
    writeFile((blocked / "count.s.out.txt").string(), "an earlier output\n");
    const Result r = corvida(blocked, {"merge", source});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("left as they were"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(blocked / "count.s.out.txt"), "an earlier output\n");
    // A failed merge must also clear away its working files, recognised by .merge- in the name.
    // The whole path is searched, so the folder's own name must not contain that text.
    for (const fs::directory_entry& e : fs::directory_iterator(blocked))
        EXPECT_EQ(e.path().string().find(".merge-"), std::string::npos) << e.path();
}

// Separates two kinds of failure: a command line that makes no sense ends with 2, while a proper
// merge that finds nothing to merge ends with 1.
TEST_F(ShardTest, UsageErrors) {
    writeFile(dir_ / "count.s", kCountingProgram);
    const fs::path f = folder("work");
    const std::string source = dir_ / "count.s";
    // Covers commands that do not take --shard, numbers outside 1 to N (0/2 and 3/2), a value that
    // is not a split, and a selection given to merge, which does not accept one.
    const std::vector<std::vector<std::string>> usage = {
        {"explore", source, "--shard", "1/2"},  {"run", source, "--shard", "1/2"},
        {"simulate", source, "--shard", "0/2"}, {"simulate", source, "--shard", "3/2"},
        {"simulate", source, "--shard", "x"},   {"merge", source, "--set", "SupplyVoltage=2.0"},
    };
    for (const auto& args : usage)
        EXPECT_EQ(corvida(f, args).status, 2) << args[0] << " " << args.back();
    const Result none = corvida(f, {"merge", source});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("no shards of count.s"), std::string::npos) << none.err;
    // Holds for all the commands above together, since they share this folder: none may leave a
    // file behind. The logs do not count, as they are written outside it.
    EXPECT_TRUE(fs::is_empty(f));
}

} // namespace
} // namespace corvida
