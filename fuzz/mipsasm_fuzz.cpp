// Feeds arbitrary text to the assembler through a real source file and checks what must hold for
// any input: no fault, every record valid, and a message exactly when the assembly fails.
#include "mipsasm/mips_assembler.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using corvida::MipsAssembler;

std::filesystem::path scratchDirectory() {
    std::filesystem::path base =
        std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::filesystem::path dir = base / ("corvida-asm-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

void check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Small capacities, so that both overflow paths are within reach of short inputs.
    static MipsAssembler assembler(512, 64);
    static const std::filesystem::path dir = scratchDirectory();
    static const std::filesystem::path src = dir / "input.s";
    static const std::filesystem::path err = dir / "error.txt";

    std::FILE* file = std::fopen(src.c_str(), "wb");
    check(file != nullptr);
    if (size > 0) check(std::fwrite(data, 1, size, file) == size);
    std::fclose(file);

    bool ok = assembler.assemble(src, err);

    check(assembler.nextCode() <= assembler.szCodeSeg() - 4 || !ok);
    check(assembler.nextData() <= assembler.szDataSeg() - 4 || !ok);
    check(ok == (std::filesystem::file_size(err) == 0));
    for (uint32_t i = 0; i <= assembler.szCodeSeg(); ++i) {
        const corvida::InstructionRecord& record = assembler.codeSeg()[i];
        check(record.type >= 0 && record.type < corvida::kInstructionTypeCount);
        check(record.r1 < 32 && record.r2 < 32 && record.r3 < 32);
    }
    if (ok) check(assembler.codeSeg()[0].type == corvida::ADDIU);
    return 0;
}
