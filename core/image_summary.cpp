/*
 * Joins the assembler's counters and the source's name: nextCode() of 10 and nextData() of 32 give
 * "code/data=40/32 (byte) - " and the name.
 */
#include "image_summary.h"

#include "loader.h"
#include "mipsasm/mips_assembler.h"

namespace corvida {

std::string imageSummary(const Loader& loader, const std::string& sourceName) {
    const MipsAssembler& assembler = loader.assembler();
    const unsigned long codeBytes = static_cast<unsigned long>(assembler.nextCode()) * 4;
    const unsigned long dataBytes = assembler.nextData();
    return "code/data=" + std::to_string(codeBytes) + "/" + std::to_string(dataBytes) +
           " (byte) - " + sourceName;
}

} // namespace corvida
