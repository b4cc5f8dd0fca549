// The evaluation engine against the reference path (configure and run each configuration in
// turn): every call a receiver gets, and every byte of the out, rep and par files that the
// simulate and explore jobs write, must be the same. Programs: the bundled examples, small
// assembly programs, programs whose runs depend on what earlier runs left in the registers,
// one that never ends; selections drawn from a fixed seed over all 19 parameters.

#include "core/evaluation_engine.h"
#include "core/loader.h"
#include "core/loader_receiver.h"
#include "core/report_format.h"
#include "core/simultr.h"
#include "explorer/explorer.h"
#include "explorer/loader_host.h"
#include "mipsvm/hardware_bit_count.h"
#include "tests/support/programs.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace corvida {
namespace {

namespace fs = std::filesystem;

using testing::readFile;

// Each run adds one to R9, HI and F6 before reading them, and prints and loops according to
// R9: no two runs alike, ever.
constexpr const char* kCountsItsRuns = ".text\n"
                                       "__initialize__:\n"
                                       "j $31\n"
                                       "main:\n"
                                       "addu $9,$9,1\n"
                                       "mfhi $11\n"
                                       "addu $11,$11,1\n"
                                       "mthi $11\n"
                                       "mfc1 $12,$f6\n"
                                       "addu $12,$12,$11\n"
                                       "mtc1 $12,$f6\n"
                                       "la $8,-1\n"
                                       "and $10,$9,7\n"
                                       "addu $13,$10,48\n"
                                       "sb $13,0($8)\n"
                                       "la $14,buf\n"
                                       "L.1:\n"
                                       "sw $10,0($14)\n"
                                       "addu $14,$14,4\n"
                                       "subu $10,$10,1\n"
                                       "bgtz $10,L.1\n"
                                       "j $31\n"
                                       ".data\n"
                                       "buf:\n"
                                       ".space 64\n";

// R9 climbs to 3 over the first runs, printing 'a'; from then on every run prints 'b' and
// leaves the registers as it found them.
constexpr const char* kSettlesAfterThreeRuns = ".text\n"
                                               "__initialize__:\n"
                                               "j $31\n"
                                               "main:\n"
                                               "la $8,-1\n"
                                               "slti $10,$9,3\n"
                                               "beq $10,$0,L.b\n"
                                               "addu $9,$9,1\n"
                                               "la $11,97\n"
                                               "sb $11,0($8)\n"
                                               "j $31\n"
                                               "L.b:\n"
                                               "la $11,98\n"
                                               "sb $11,0($8)\n"
                                               "j $31\n";

// Keeps a counter in the word that straddles the data segment's end: three of its bytes lie
// in the spare bytes, which are never restored. The registers it used are cleared, so only
// those bytes differ from one run to the next.
constexpr const char* kCountsPastTheSegment = ".text\n"
                                              "__initialize__:\n"
                                              "j $31\n"
                                              "main:\n"
                                              "la $8,1048574\n"
                                              "lw $9,0($8)\n"
                                              "addu $9,$9,256\n"
                                              "sw $9,0($8)\n"
                                              "srl $10,$9,8\n"
                                              "and $10,$10,7\n"
                                              "addu $10,$10,48\n"
                                              "la $11,-1\n"
                                              "sb $10,0($11)\n"
                                              "la $8,0\n"
                                              "la $9,0\n"
                                              "la $10,0\n"
                                              "la $11,0\n"
                                              "j $31\n";

// The first run finds the floating condition clear and prints 'x'; it then sets it, so every
// later run prints 'y'.
constexpr const char* kReadsTheFloatingCondition = ".text\n"
                                                   "__initialize__:\n"
                                                   "j $31\n"
                                                   "main:\n"
                                                   "la $8,-1\n"
                                                   "la $9,120\n"
                                                   "bc1f L.1\n"
                                                   "la $9,121\n"
                                                   "L.1:\n"
                                                   "sb $9,0($8)\n"
                                                   "c.eq.s $f0,$f0\n"
                                                   "j $31\n";

// Prints "go" and never returns.
constexpr const char* kPrintsThenLoops = ".text\n"
                                         "__initialize__:\n"
                                         "j $31\n"
                                         "main:\n"
                                         "la $8,-1\n"
                                         "la $9,103\n"
                                         "sb $9,0($8)\n"
                                         "la $9,111\n"
                                         "sb $9,0($8)\n"
                                         "L.1:\n"
                                         "b L.1\n";

// Each run prints a digit from R9 and then sets R9 to 1: the first two runs make the same
// accesses and print different bytes (R9 0, then 1), later runs are alike.
constexpr const char* kSecondRunPrintsOtherwise = ".text\n"
                                                  "__initialize__:\n"
                                                  "j $31\n"
                                                  "main:\n"
                                                  "la $8,-1\n"
                                                  "addu $10,$9,48\n"
                                                  "sb $10,0($8)\n"
                                                  "la $9,1\n"
                                                  "j $31\n";

// Each run reads the word at arr + R9 and then sets R9 to 64: the first two runs differ in one
// data address only, later runs are alike.
constexpr const char* kSecondRunReadsElsewhere = ".text\n"
                                                 "__initialize__:\n"
                                                 "j $31\n"
                                                 "main:\n"
                                                 "la $8,arr\n"
                                                 "addu $8,$8,$9\n"
                                                 "lw $10,0($8)\n"
                                                 "la $11,-1\n"
                                                 "la $12,46\n"
                                                 "sb $12,0($11)\n"
                                                 "la $9,64\n"
                                                 "la $10,0\n"
                                                 "j $31\n"
                                                 ".data\n"
                                                 "arr:\n"
                                                 ".space 128\n";

// Adds one to R9 in every run without ever reading it otherwise: all runs make the same
// accesses and print the same, yet no two leave the same registers.
constexpr const char* kCountsSilently = ".text\n"
                                        "__initialize__:\n"
                                        "j $31\n"
                                        "main:\n"
                                        "addu $9,$9,1\n"
                                        "la $8,arr\n"
                                        "la $10,16\n"
                                        "L.1:\n"
                                        "sw $10,0($8)\n"
                                        "addu $8,$8,4\n"
                                        "subu $10,$10,1\n"
                                        "bgtz $10,L.1\n"
                                        "la $11,-1\n"
                                        "la $12,33\n"
                                        "sb $12,0($11)\n"
                                        "j $31\n"
                                        ".data\n"
                                        "arr:\n"
                                        ".space 64\n";

// The first run prints "e" and ends; it leaves R9 at 1, and from then on every run prints "w"
// and never ends.
constexpr const char* kEndsOnceThenLoops = ".text\n"
                                           "__initialize__:\n"
                                           "j $31\n"
                                           "main:\n"
                                           "la $8,-1\n"
                                           "bne $9,$0,L.loop\n"
                                           "la $10,101\n"
                                           "sb $10,0($8)\n"
                                           "la $9,1\n"
                                           "j $31\n"
                                           "L.loop:\n"
                                           "la $10,119\n"
                                           "sb $10,0($8)\n"
                                           "L.1:\n"
                                           "b L.1\n";

// Data traffic of every width through a loop, so that caches, write-backs and every bus
// code have work: sums and rewrites a 2 KB array four times, printing a digit per pass.
constexpr const char* kStrides = ".text\n"
                                 "__initialize__:\n"
                                 "j $31\n"
                                 "main:\n"
                                 "la $15,4\n"
                                 "L.pass:\n"
                                 "la $8,arr\n"
                                 "la $9,512\n"
                                 "L.1:\n"
                                 "lw $10,0($8)\n"
                                 "addu $10,$10,$9\n"
                                 "sw $10,0($8)\n"
                                 "lb $11,1($8)\n"
                                 "sh $11,2($8)\n"
                                 "addu $8,$8,4\n"
                                 "subu $9,$9,1\n"
                                 "bne $9,$0,L.1\n"
                                 "la $12,-1\n"
                                 "addu $13,$15,48\n"
                                 "sb $13,0($12)\n"
                                 "subu $15,$15,1\n"
                                 "bne $15,$0,L.pass\n"
                                 "j $31\n"
                                 ".data\n"
                                 "arr:\n"
                                 ".space 2048\n";

// Logs every call in order (output bytes of one run joined), and raises `stop` when told.
class LogReceiver final : public EvaluationReceiver {
  public:
    LogReceiver(std::span<const Configuration> batch, std::atomic<bool>* stop = nullptr,
                size_t stopAtOutputOf = SIZE_MAX, size_t stopAfterFinishing = SIZE_MAX)
        : batch_(batch), stop_(stop), stopAtOutputOf_(stopAtOutputOf),
          stopAfterFinishing_(stopAfterFinishing) {}

    void started(size_t index) override {
        log_ += "started " + std::to_string(index) + "\n";
        current_ = index;
    }
    void output(std::string_view bytes) override {
        if (bytes.empty()) return;
        if (!inOutput_) log_ += "output ";
        inOutput_ = true;
        log_ += bytes;
        if (current_ == stopAtOutputOf_) stop_->store(true);
    }
    void finished(size_t index, EvaluationOutcome outcome,
                  const ConfigurationRecord* record) override {
        if (inOutput_) log_ += "\n";
        inOutput_ = false;
        log_ +=
            "finished " + std::to_string(index) + " " + std::to_string(static_cast<int>(outcome));
        if (record) {
            ReportLine line;
            formatRepRow(figuresOf(batch_[index], *record), line);
            log_ += " " + std::string(line.view()) + " cycles " +
                    std::to_string(record->figures.cycles);
        }
        log_ += "\n";
        if (index == stopAfterFinishing_) stop_->store(true);
    }
    const std::string& log() const { return log_; }

  private:
    std::span<const Configuration> batch_;
    std::atomic<bool>* stop_;
    size_t stopAtOutputOf_, stopAfterFinishing_;
    size_t current_ = SIZE_MAX;
    bool inOutput_ = false;
    std::string log_;
};

// Selections from a fixed seed: every parameter gets one random value, `varied` of them get
// up to `extra` more. Small caches with long lines and many ways are refused.
SelectionGrid randomGrid(std::mt19937& rng, int varied, int extra) {
    SelectionGrid grid;
    for (int p = 0; p < kParameterCount; ++p) {
        grid.clearRow(p);
        grid.select(p, static_cast<int>(rng() % valueCount(p)));
    }
    for (int k = 0; k < varied; ++k) {
        const int p = static_cast<int>(rng() % kParameterCount);
        const int more = 1 + static_cast<int>(rng() % extra);
        for (int m = 0; m < more; ++m)
            grid.select(p, static_cast<int>(rng() % valueCount(p)));
    }
    return grid;
}

// Every configuration of a grid, in the simulate job's order.
std::vector<Configuration> crossProduct(const SelectionGrid& grid) {
    const SelectedValues s = decodeSelection(grid);
    std::vector<Configuration> all;
    if (spaceSize64(s) == 0) return all;
    uint32_t position[kParameterCount] = {};
    Configuration c;
    for (int p = 0; p < kParameterCount; ++p)
        c[p] = s[p].values[0];
    for (;;) {
        all.push_back(c);
        int p = kParameterCount - 1;
        for (; p >= 0; --p) {
            if (++position[p] < s[p].count) {
                c[p] = s[p].values[position[p]];
                break;
            }
            position[p] = 0;
            c[p] = s[p].values[0];
        }
        if (p < 0) return all;
    }
}

// Runs the reference path with the portable bit count, whatever the processor has, so that the
// engine (with the processor's instruction where it has one) is compared with it too.
class PortableBitCount {
  public:
    PortableBitCount() : previous_(setHardwareBitCount(false)) {}
    ~PortableBitCount() { setHardwareBitCount(previous_); }

  private:
    bool previous_;
};

// The same program loaded into two Loaders, each in its own folder: one evaluating through
// the engine, one configuration at a time.
class Twins {
  public:
    Twins() : base_(scratch_.path()) {
        fs::create_directories(base_ / "engine");
        fs::create_directories(base_ / "reference");
        engine = std::make_unique<Loader>((base_ / "engine").string());
        reference = std::make_unique<Loader>((base_ / "reference").string());
    }
    ~Twins() {
        // The Loaders close their files before the folder goes.
        engine.reset();
        reference.reset();
    }

    void loadAssembly(const std::string& text) {
        const std::string source = (base_ / "prog.s").string();
        std::ofstream(source) << text;
        loadBoth(source);
    }
    // Compiles once; both load the compiler's output.
    void buildExample(const std::string& name) {
        reference->setToolchainDirectory(CORVIDA_TOOLCHAIN_DIR);
        std::string message;
        ASSERT_TRUE(reference->build(std::string(CORVIDA_EXAMPLES_DIR) + "/" + name, message))
            << message << readFile(reference->errorPath());
        const std::string assembly = (base_ / (name + ".s")).string();
        fs::copy_file(reference->compiledPath(), assembly);
        loadBoth(assembly);
    }

    void select(const SelectionGrid& grid) {
        engine->grid() = grid;
        reference->grid() = grid;
    }

    // Runs the simulate job on both and compares everything they leave.
    void simulate() {
        SimulationDriver fast(*engine);
        SimulationDriver slow(*reference);
        slow.setOneByOne(true);
        const DriverOutcome a = fast.run();
        const PortableBitCount portable;
        const DriverOutcome b = slow.run();
        EXPECT_EQ(a, b);
        expectSameResults();
    }

    void explore() {
        LoaderHost fastHost(*engine);
        LoaderHost slowHost(*reference);
        slowHost.setOneByOne(true);
        Explorer fast(fastHost);
        Explorer slow(slowHost);
        const ExploreOutcome a = fast.Explore();
        const PortableBitCount portable;
        const ExploreOutcome b = slow.Explore();
        EXPECT_EQ(a, b);
        expectSameResults();
    }

    // One batch straight through each path, logged call by call.
    void evaluate(std::span<const Configuration> batch, size_t stopAtOutputOf = SIZE_MAX,
                  size_t stopAfterFinishing = SIZE_MAX) {
        std::atomic<bool> stopA{false}, stopB{false};
        LogReceiver a(batch, &stopA, stopAtOutputOf, stopAfterFinishing);
        LogReceiver b(batch, &stopB, stopAtOutputOf, stopAfterFinishing);
        EvaluationEngine eng(engine->platform());
        if (streamLimit != SIZE_MAX) eng.setStreamLimit(streamLimit);
        const BatchOutcome oa = eng.evaluate(batch, &stopA, a);
        const PortableBitCount portable;
        const BatchOutcome ob =
            EvaluationEngine::evaluateOneByOne(reference->platform(), batch, &stopB, b);
        EXPECT_EQ(oa, ob);
        EXPECT_EQ(a.log(), b.log());
        if (oa != BatchOutcome::Stopped) expectSameCarriedState();
    }

    void expectSameResults() {
        EXPECT_EQ(engine->total.load(), reference->total.load());
        EXPECT_EQ(engine->done.load(), reference->done.load());
        EXPECT_EQ(readFile(engine->outPath()), readFile(reference->outPath()));
        EXPECT_EQ(readFile(engine->repPath()), readFile(reference->repPath()));
        EXPECT_EQ(readFile(engine->parPath()), readFile(reference->parPath()));
        expectSameCarriedState();
    }
    void expectSameCarriedState() {
        EXPECT_TRUE(engine->platform().carriedState() == reference->platform().carriedState())
            << "the registers the next run starts from differ";
        EXPECT_EQ(engine->platform().outsideAccesses(), reference->platform().outsideAccesses());
        EXPECT_EQ(engine->platform().firstOutsideAddress(),
                  reference->platform().firstOutsideAddress());
    }

    std::unique_ptr<Loader> engine, reference;
    size_t streamLimit = SIZE_MAX; // words of a run's accesses evaluate's engine keeps

  private:
    void loadBoth(const std::string& source) {
        std::string message;
        ASSERT_TRUE(engine->loadAssembly(source, message)) << readFile(engine->errorPath());
        ASSERT_TRUE(reference->loadAssembly(source, message)) << readFile(reference->errorPath());
    }

    testing::ScratchFolder scratch_;
    fs::path base_;
};

TEST(EngineDifferential, AssemblyProgramsOverRandomSelections) {
    const char* const programs[] = {testing::kHelloProgram,
                                    testing::kStubProgram,
                                    kStrides,
                                    kCountsItsRuns,
                                    kSettlesAfterThreeRuns,
                                    kCountsPastTheSegment,
                                    kReadsTheFloatingCondition};
    std::mt19937 rng(20240611);
    for (const char* program : programs) {
        Twins twins;
        twins.loadAssembly(program);
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(std::string(program) + "\nround " + std::to_string(round));
            const SelectionGrid grid = randomGrid(rng, 5, 3);
            twins.select(grid);
            twins.simulate();
            const std::vector<Configuration> batch = crossProduct(grid);
            twins.evaluate(batch);
            twins.select(randomGrid(rng, 4, 2));
            twins.explore();
        }
    }
}

TEST(EngineDifferential, EveryBusCodeAndWidth) {
    Twins twins;
    twins.loadAssembly(kStrides);
    SelectionGrid grid;
    for (int p = CpuIBusWidth; p <= MemBusAddrCode; p += 2) {
        // One line group's width and code rows at a time keeps the space small.
        SelectionGrid g;
        for (int q = p; q < p + 2; ++q)
            g.selectAll(q);
        for (int j : {0, 17, 31}) // the lowest, a middle and the highest voltage
            g.select(SupplyVoltage, j);
        SCOPED_TRACE(parameterIdentifier(p));
        twins.select(g);
        twins.simulate();
    }
    // Small caches of every shape, refused ones among them, with the memory bus varied.
    grid.selectAll(ICacheSize);
    grid.clearRow(ICacheSize);
    for (int j : {0, 1, 3})
        grid.select(ICacheSize, j);
    grid.selectAll(ICacheLine);
    grid.selectAll(ICacheAssoc);
    grid.clearRow(DCacheSize);
    for (int j : {0, 2})
        grid.select(DCacheSize, j);
    grid.selectAll(DCacheAssoc);
    grid.selectAll(MemBusWidth);
    grid.select(MemBusAddrCode, 2);
    twins.select(grid);
    twins.simulate();
}

TEST(EngineDifferential, CarriedStateAcrossJobsAndBatches) {
    // Runs that never settle, one that settles after three, and registers carried from one
    // job into the next.
    for (const char* program : {kCountsItsRuns, kSettlesAfterThreeRuns, kCountsPastTheSegment}) {
        Twins twins;
        twins.loadAssembly(program);
        std::vector<Configuration> batch(6, defaultConfiguration());
        for (size_t k = 0; k < batch.size(); ++k)
            batch[k][SupplyVoltage] = 10 + static_cast<int32_t>(k);
        batch[2][ICacheSize] = 128; // 128 bytes with 64-byte lines, 8 ways: refused
        batch[2][ICacheLine] = 64;
        batch[2][ICacheAssoc] = 8;
        for (int job = 0; job < 3; ++job) {
            SCOPED_TRACE(std::string(program) + "\njob " + std::to_string(job));
            twins.evaluate(batch);
        }
        SelectionGrid grid;
        grid.selectAll(SupplyVoltage);
        twins.select(grid);
        twins.simulate();
    }
}

TEST(EngineDifferential, StopsMidBatch) {
    Twins twins;
    twins.loadAssembly(kStrides);
    std::vector<Configuration> batch(12, defaultConfiguration());
    for (size_t k = 0; k < batch.size(); ++k) {
        batch[k][SupplyVoltage] = 10 + static_cast<int32_t>(k);
        batch[k][DCacheSize] = k % 2 ? 1024 : 256;
    }
    // Between two configurations that share a run, and inside a run, at its first output
    // (a run that shares nothing: the first of a job, or one of a program whose runs never
    // settle). A stop that lands while a shared run's result is handed out may find it
    // finished or not, as with any stop; that case is not compared.
    twins.evaluate(batch, SIZE_MAX, 5);
    twins.evaluate(batch, 0);
    Twins unsettled;
    unsettled.loadAssembly(kCountsItsRuns);
    unsettled.evaluate(batch, 4);
    unsettled.evaluate(batch, SIZE_MAX, 8);
}

// Writes the result files as a job does, and raises `stop` once configuration `stopAfter` has
// its result.
class StoppingLoaderReceiver final : public LoaderReceiver {
  public:
    StoppingLoaderReceiver(Loader& loader, std::span<const Configuration> batch,
                           std::atomic<bool>& stop, size_t stopAfter)
        : LoaderReceiver(loader, batch, 0), stop_(stop), stopAfter_(stopAfter) {}
    void finished(size_t index, EvaluationOutcome outcome,
                  const ConfigurationRecord* record) override {
        LoaderReceiver::finished(index, outcome, record);
        if (index == stopAfter_) stop_.store(true);
    }

  private:
    std::atomic<bool>& stop_;
    size_t stopAfter_;
};

// The results one shared run completes together are written together, and a stop while they
// are written leaves in the files exactly the rows and output of the configurations before it,
// as the reference does (and the CSV rows alike).
TEST(EngineDifferential, StopWhileASharedRunsResultsAreWritten) {
    Twins twins;
    twins.loadAssembly(kStrides);
    std::vector<Configuration> batch(40, defaultConfiguration());
    for (size_t k = 0; k < batch.size(); ++k) {
        batch[k][SupplyVoltage] = valueOf(SupplyVoltage, static_cast<int>(k % 32));
        batch[k][CpuDBusCode] = valueOf(CpuDBusCode, static_cast<int>(k % 3));
    }
    batch[7][DCacheSize] = valueOf(DCacheSize, 0);
    batch[7][DCacheLine] = valueOf(DCacheLine, valueCount(DCacheLine) - 1);
    batch[7][DCacheAssoc] = valueOf(DCacheAssoc, valueCount(DCacheAssoc) - 1);
    ASSERT_FALSE(isAccepted(batch[7]));
    for (size_t stopAfter : {size_t{0}, size_t{1}, size_t{6}, size_t{7}, size_t{30}, SIZE_MAX}) {
        SCOPED_TRACE(stopAfter);
        for (Loader* loader : {twins.engine.get(), twins.reference.get()}) {
            loader->setCsv(true);
            loader->openReports();
            std::atomic<bool> stop{false};
            StoppingLoaderReceiver receiver(*loader, batch, stop, stopAfter);
            if (loader == twins.engine.get()) {
                EvaluationEngine(loader->platform()).evaluate(batch, &stop, receiver);
            } else {
                const PortableBitCount portable;
                EvaluationEngine::evaluateOneByOne(loader->platform(), batch, &stop, receiver);
            }
        }
        const std::string rep = readFile(twins.engine->repPath());
        const size_t rows = std::count(rep.begin(), rep.end(), '\n') - 1;
        const size_t refused = stopAfter >= 7 ? 1 : 0;
        EXPECT_EQ(rows, std::min(stopAfter, batch.size() - 1) + 1 - refused);
        twins.expectSameResults();
        EXPECT_EQ(readFile(twins.engine->repCsvPath()), readFile(twins.reference->repCsvPath()));
    }
}

// The run of a job's second configuration is checked access by access against the first
// run, which served every configuration: programs whose second run prints other bytes, reads
// another address, or makes the same accesses without ever leaving the same registers.
TEST(EngineDifferential, RunsCheckedAgainstTheFirstRun) {
    for (const char* program :
         {kSecondRunPrintsOtherwise, kSecondRunReadsElsewhere, kCountsSilently, kStrides}) {
        SCOPED_TRACE(program);
        std::vector<Configuration> batch(9, defaultConfiguration());
        for (size_t k = 0; k < batch.size(); ++k) {
            batch[k][SupplyVoltage] = 3 + 3 * static_cast<int32_t>(k);
            batch[k][DCacheSize] = k % 3 ? 1024 : 256;
            batch[k][CpuDBusCode] = static_cast<int32_t>(k % 3);
        }
        batch[1][ICacheSize] = 128; // refused, between the first and the checked one
        batch[1][ICacheLine] = 64;
        batch[1][ICacheAssoc] = 8;
        for (size_t stopAfter : {size_t{0}, size_t{2}, SIZE_MAX}) {
            Twins twins;
            twins.loadAssembly(program);
            twins.evaluate(batch, SIZE_MAX, stopAfter);
            // A stop before the checked configuration begins leaves what the first one left.
            twins.expectSameCarriedState();
            twins.evaluate(batch);
        }
        Twins twins;
        twins.loadAssembly(program);
        SelectionGrid grid;
        grid.selectAll(SupplyVoltage);
        grid.selectAll(DCacheSize);
        twins.select(grid);
        twins.simulate();
        twins.explore();
    }
}

// Runs whose accesses do not fit in what the engine keeps are not checked: the engine shares
// only from a state a run of the job left, as it did before keeping them.
TEST(EngineDifferential, RunsTooLongToKeep) {
    for (const char* program : {kStrides, kSecondRunReadsElsewhere, kCountsItsRuns}) {
        SCOPED_TRACE(program);
        std::vector<Configuration> batch(6, defaultConfiguration());
        for (size_t k = 0; k < batch.size(); ++k) {
            batch[k][SupplyVoltage] = 4 + static_cast<int32_t>(k);
            batch[k][ICacheSize] = k % 2 ? 512 : 2048;
        }
        Twins twins;
        twins.loadAssembly(program);
        twins.streamLimit = 8;
        twins.evaluate(batch);
        twins.evaluate(batch);
    }
}

void expectSameStopOfARunThatNeverEnds(std::span<const Configuration> batch) {
    Twins twins;
    twins.loadAssembly(kEndsOnceThenLoops);
    std::string logs[2];
    for (int path = 0; path < 2; ++path) {
        std::atomic<bool> stop{false};
        LogReceiver log(batch, &stop, /*stopAtOutputOf=*/1);
        BatchOutcome outcome;
        if (path == 0) {
            EvaluationEngine eng(twins.engine->platform());
            outcome = eng.evaluate(batch, &stop, log);
        } else {
            outcome =
                EvaluationEngine::evaluateOneByOne(twins.reference->platform(), batch, &stop, log);
        }
        EXPECT_EQ(outcome, BatchOutcome::Stopped);
        logs[path] = log.log();
    }
    EXPECT_EQ(logs[0], logs[1]);
    EXPECT_NE(logs[0].find("output w\nfinished 1 2"), std::string::npos) << logs[0];
}

// The check finds the second run longer than the first (it never ends): the next configuration
// then runs with its models and is stopped once it has printed, as the reference is.
// (With the voltage alone varied, the first run's own counters serve and its fetches only are
// kept: the second configuration runs with its models, as the reference does.)
TEST(EngineDifferential, CheckedRunThatNeverEnds) {
    for (bool voltagesAlone : {false, true}) {
        SCOPED_TRACE(voltagesAlone);
        std::vector<Configuration> batch(4, defaultConfiguration());
        for (size_t k = 0; k < batch.size(); ++k) {
            batch[k][SupplyVoltage] = 5 + static_cast<int32_t>(k);
            if (!voltagesAlone) batch[k][DCacheSize] = k % 2 ? 1024 : 256;
        }
        expectSameStopOfARunThatNeverEnds(batch);
    }
}

// Configurations that differ in the voltage alone count from one run with the platform's own
// models: programs that carry registers, the floating condition or the spare bytes past the
// segment from run to run, never settle or print otherwise the second time, each with stops
// before and inside the results the run serves, and with fetches too many to keep.
TEST(EngineDifferential, VoltagesAloneShareTheRunsOwnCounters) {
    const char* const programs[] = {kStrides,
                                    kCountsItsRuns,
                                    kSettlesAfterThreeRuns,
                                    kCountsPastTheSegment,
                                    kReadsTheFloatingCondition,
                                    kSecondRunPrintsOtherwise,
                                    kSecondRunReadsElsewhere,
                                    kCountsSilently};
    std::vector<Configuration> batch(32, defaultConfiguration());
    for (size_t k = 0; k < batch.size(); ++k)
        batch[k][SupplyVoltage] = valueOf(SupplyVoltage, static_cast<int>(31 - k));
    for (const char* program : programs) {
        SCOPED_TRACE(program);
        for (size_t limit : {size_t{8}, SIZE_MAX}) {
            for (size_t stopAfter : {size_t{0}, size_t{1}, size_t{17}, SIZE_MAX}) {
                Twins twins;
                twins.loadAssembly(program);
                twins.streamLimit = limit;
                twins.evaluate(batch, SIZE_MAX, stopAfter);
                twins.expectSameCarriedState();
                twins.evaluate(batch);
                twins.evaluate(batch);
            }
        }
    }
}

TEST(EngineDifferential, ProgramsThatNeverEndOrLeaveTheirCode) {
    Twins twins;
    twins.loadAssembly(testing::kRunawayProgram);
    SelectionGrid grid;
    grid.selectAll(SupplyVoltage);
    twins.select(grid);
    twins.simulate();
    twins.explore();

    // A stop raised from another thread ends the endless run; the output it printed is kept
    // and no row is written.
    twins.loadAssembly(kPrintsThenLoops);
    twins.select(grid);
    // The stop comes once the output has reached the out file (flushed at least every 100 ms),
    // however slowly the build runs.
    std::atomic<bool> stop{false};
    const std::string outPath = twins.engine->outPath();
    std::thread stopper([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (readFile(outPath) != "go" && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        stop.store(true);
    });
    SimulationDriver driver(*twins.engine);
    EXPECT_EQ(driver.run(&stop), DriverOutcome::Stopped);
    stopper.join();
    EXPECT_EQ(readFile(twins.engine->outPath()), "go");
    EXPECT_EQ(readFile(twins.engine->repPath()), std::string(repHeader()) + "\n");
    // The interrupted configuration was not evaluated: it does not count as done.
    EXPECT_EQ(twins.engine->done.load(), 0u);
}

TEST(EngineDifferential, BundledExamples) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(CORVIDA_EXAMPLES_DIR))
        if (entry.path().extension() == ".c") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_GE(names.size(), 8u);
    std::mt19937 rng(7);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Twins twins;
        twins.buildExample(name);
        twins.select(randomGrid(rng, 3, 1));
        twins.simulate();
        SelectionGrid grid = randomGrid(rng, 2, 1);
        twins.select(grid);
        twins.explore();
    }
}

} // namespace
} // namespace corvida
