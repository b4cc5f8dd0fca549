// The program's output path and the result files: real files, real system-call counts.
#include "core/program_output.h"
#include "core/result_file.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace corvida {
namespace {

using namespace std::chrono_literals;
using testing::readFile;

// Write system calls this process has made so far.
long writeCalls() {
    // The file holds pairs such as "syscw: 12", so the key is read with its colon. An unreadable
    // file or a missing key gives -1.
    std::ifstream io("/proc/self/io");
    std::string key;
    long value = 0;
    while (io >> key >> value)
        if (key == "syscw:") return value;
    return -1;
}

TEST(ProgramOutput, ManyBytesCostFewWritesAndArriveWhole) {
    testing::ScratchFolder dir;
    ProgramOutput output;
    ASSERT_TRUE(output.claim(dir / "out.txt"));
    output.restart();
    std::string expected;
    // Taken after claim and restart so that their own writes stay out of the difference.
    const long before = writeCalls();
    for (int i = 0; i < 100000; ++i) {
        const char c = static_cast<char>('a' + i % 26);
        output.put(c);
        expected.push_back(c);
    }
    // Pushes out the last, partly filled buffer; without it the file comparison below could miss
    // the tail.
    output.flush();
    const long calls = writeCalls() - before;
    ASSERT_GE(before, 0) << "/proc/self/io is not readable";
    // One write per full buffer, and a few more from the periodic flusher.
    EXPECT_LE(calls, 100000 / static_cast<long>(ProgramOutput::kCapacity) + 20);
    EXPECT_EQ(readFile(dir / "out.txt"), expected);
}

TEST(ProgramOutput, LinesAtOnceAndPartialLinesWithinAPeriod) {
    testing::ScratchFolder dir;
    ProgramOutput output;
    ASSERT_TRUE(output.claim(dir / "out.txt"));
    output.restart();
    for (char c : std::string("line\n"))
        output.put(c);
    // Read back without a flush: the newline alone must have sent the line to the file.
    EXPECT_EQ(readFile(dir / "out.txt"), "line\n");
    output.put('x');
    std::string seen;
    // No newline follows the 'x', so the periodic flusher has to write it. Polling ends as soon as
    // it shows and gives up after about a second (100 times 10 ms).
    for (int i = 0; i < 100 && seen != "line\nx"; ++i) {
        std::this_thread::sleep_for(10ms);
        seen = readFile(dir / "out.txt");
    }
    EXPECT_EQ(seen, "line\nx");
}

TEST(ProgramOutput, FailedCopiesAreKept) {
    testing::ScratchFolder dir;
    ProgramOutput output;
    // Opening /dev/full succeeds, but a write to it fails with ENOSPC, which gives the "No space
    // left" text below.
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    output.setEcho(full);
    output.put('a');
    output.put('\n');
    EXPECT_TRUE(output.echoFailed());
    EXPECT_NE(output.echoError().find("No space left"), std::string::npos);
    // output is destroyed only after close(full), so it must let go of the descriptor first.
    output.setEcho(-1);
    close(full);
}

TEST(ResultFile, RefusesLinksAndASecondHolder) {
    testing::ScratchFolder dir;
    testing::writeFile(dir / "victim.txt", "keep");
    std::filesystem::create_symlink(dir / "victim.txt", dir / "link.txt");
    ResultFile linked;
    EXPECT_FALSE(linked.claim(dir / "link.txt"));
    EXPECT_NE(linked.error().find("symbolic link"), std::string::npos) << linked.error();
    EXPECT_EQ(readFile(dir / "victim.txt"), "keep");

    ResultFile first, second;
    ASSERT_TRUE(first.claim(dir / "rep.txt"));
    // Both holders live in one process, so the claim must conflict between objects. A POSIX record
    // lock, which belongs to the process, would let the second one through.
    EXPECT_FALSE(second.claim(dir / "rep.txt"));
    EXPECT_NE(second.error().find("--output-dir"), std::string::npos) << second.error();
    first.close();
    EXPECT_TRUE(second.claim(dir / "rep.txt"));
}

// Held lines reach the file only together, in few writes, whole and in order; emptying the
// file drops a hold, closing it writes what is held.
TEST(ResultFile, HeldWritesArriveTogetherAndWhole) {
    testing::ScratchFolder dir;
    ResultFile file;
    ASSERT_TRUE(file.claim(dir / "rep.txt"));
    ASSERT_TRUE(file.write("header\n"));
    file.holdWrites();
    std::string expected = "header\n";
    const long before = writeCalls();
    for (int i = 0; i < 2000; ++i) {
        const std::string line = std::string(100, static_cast<char>('a' + i % 26)) + "\n";
        ASSERT_TRUE(file.write(line));
        expected += line;
        if (i == 10) {
            EXPECT_EQ(readFile(dir / "rep.txt"), "header\n");
        }
    }
    ASSERT_TRUE(file.writeHeld());
    // One write per full hold, and a few that the sanitizer builds' runtime makes itself;
    // written as they came, it would be 2,000.
    EXPECT_LE(writeCalls() - before, long(2000 * 101 / ResultFile::kHeldLimit) + 1 + 20);
    EXPECT_EQ(readFile(dir / "rep.txt"), expected);

    ASSERT_TRUE(file.write("direct\n"));
    EXPECT_EQ(readFile(dir / "rep.txt"), expected + "direct\n");
    file.holdWrites();
    ASSERT_TRUE(file.write("dropped with the old contents\n"));
    ASSERT_TRUE(file.truncate());
    ASSERT_TRUE(file.write("new\n"));
    EXPECT_EQ(readFile(dir / "rep.txt"), "new\n");
    file.holdWrites();
    ASSERT_TRUE(file.write("last\n"));
    file.close();
    EXPECT_EQ(readFile(dir / "rep.txt"), "new\nlast\n");
}

// While held, complete outputs (and the ends of runs) wait for writeHeld, which writes them
// all; the periodic flusher still writes what waits.
TEST(ProgramOutput, HeldOutputsWaitForTheEndOfTheHold) {
    testing::ScratchFolder dir;
    ProgramOutput output;
    ASSERT_TRUE(output.claim(dir / "out.txt"));
    output.restart();
    output.holdWrites();
    const long before = writeCalls();
    std::string expected;
    for (int i = 0; i < 300; ++i) {
        const std::string run = "run " + std::to_string(i) + "\nsum 42\n";
        output.put(std::string_view(run));
        output.flush(); // the end of a run
        expected += run;
    }
    // At most a write from the periodic flusher, and a few that the sanitizer builds' runtime
    // makes itself; written as they came, it would be 300 or more.
    EXPECT_LE(writeCalls() - before, 2 + 20);
    output.writeHeld();
    EXPECT_EQ(readFile(dir / "out.txt"), expected);

    output.holdWrites();
    output.put(std::string_view("waits\n"));
    std::string seen;
    for (int i = 0; i < 100 && seen != expected + "waits\n"; ++i) {
        std::this_thread::sleep_for(10ms);
        seen = readFile(dir / "out.txt");
    }
    EXPECT_EQ(seen, expected + "waits\n");
    output.writeHeld();
}

} // namespace
} // namespace corvida
