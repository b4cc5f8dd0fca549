/*
 * Describes every tuning parameter by a table row and computes its values and labels from an index
 * instead of storing them. The parameter number selects the row, kindOf maps it to a value kind
 * shared by similar parameters, and valueOf and valueLabel apply that kind's formula. The two find
 * functions go the other way, from text to number, by comparing against the same table and labels.
 */
#include "parameters.h"

#include <cassert>
#include <cstdio>

namespace corvida {
namespace {

struct ParameterInfo {
    const char* identifier;
    const char* caption;
    int count;
    int defaultIndex;
};

// Rows must stand in the order of enum Parameter, since info indexes by number. The last two
// columns are the value count and the default index: SupplyVoltage's 18 gives 18 + 10 = 28 tenths,
// or 2.8 V.
constexpr ParameterInfo kParameters[kParameterCount] = {
    {"ICacheSize", "i$ size", 10, 8},
    {"ICacheLine", "i$ line", 5, 2},
    {"ICacheAssoc", "i$ assoc", 5, 0},
    {"DCacheSize", "d$ size", 10, 8},
    {"DCacheLine", "d$ line", 5, 2},
    {"DCacheAssoc", "d$ assoc", 5, 0},
    {"CpuIBusWidth", "m-i$ width", 4, 3},
    {"CpuIBusCode", "m-i$ code", 3, 0},
    {"CpuIBusAddrWidth", "m-i$ a width", 4, 3},
    {"CpuIBusAddrCode", "m-i$ a code", 3, 0},
    {"CpuDBusWidth", "m-d$ width", 4, 3},
    {"CpuDBusCode", "m-d$ code", 3, 0},
    {"CpuDBusAddrWidth", "m-d$ a width", 4, 3},
    {"CpuDBusAddrCode", "m-d$ a code", 3, 0},
    {"MemBusWidth", "$-m width", 4, 3},
    {"MemBusCode", "$-m code", 3, 0},
    {"MemBusAddrWidth", "$-m a width", 4, 3},
    {"MemBusAddrCode", "$-m a code", 3, 0},
    {"SupplyVoltage", "Supply Voltage", 32, 18},
};

const ParameterInfo& info(int p) {
    assert(p >= 0 && p < kParameterCount);
    return kParameters[p];
}

// Value kinds shared by several parameters.
enum class Kind { CacheSize, LineSize, Assoc, BusWidth, BusCode, Voltage };

Kind kindOf(int p) {
    switch (p) {
    case ICacheSize:
    case DCacheSize: return Kind::CacheSize;
    case ICacheLine:
    case DCacheLine: return Kind::LineSize;
    case ICacheAssoc:
    case DCacheAssoc: return Kind::Assoc;
    case CpuIBusWidth:
    case CpuIBusAddrWidth:
    case CpuDBusWidth:
    case CpuDBusAddrWidth:
    case MemBusWidth:
    case MemBusAddrWidth: return Kind::BusWidth;
    case CpuIBusCode:
    case CpuIBusAddrCode:
    case CpuDBusCode:
    case CpuDBusAddrCode:
    case MemBusCode:
    case MemBusAddrCode: return Kind::BusCode;
    case SupplyVoltage: return Kind::Voltage;
    default: assert(!"parameter number out of range"); return Kind::Voltage;
    }
}

} // namespace

int valueCount(int p) {
    return info(p).count;
}
int defaultIndex(int p) {
    return info(p).defaultIndex;
}
std::string_view parameterIdentifier(int p) {
    return info(p).identifier;
}
std::string_view groupCaption(int p) {
    return info(p).caption;
}

// The index j is not checked here; callers keep it within 0 to valueCount(p) - 1. Over those
// ranges cache sizes run from 128 to 65536, line sizes from 4 to 64 and voltages from 10 to 41
// tenths.
int32_t valueOf(int p, int j) {
    switch (kindOf(p)) {
    case Kind::CacheSize: return int32_t{128} << j;
    case Kind::LineSize: return int32_t{4} << j;
    case Kind::Assoc: return int32_t{1} << j;
    case Kind::BusWidth: return int32_t{4} << j;
    case Kind::BusCode: return j;
    case Kind::Voltage: return j + 10;
    }
    return 0;
}

std::string valueLabel(int p, int j) {
    static constexpr const char* kCodeLabels[] = {"Bi", "Gr", "In"};
    const int32_t v = valueOf(p, j);
    char text[16];
    switch (kindOf(p)) {
    case Kind::BusCode: return kCodeLabels[j];
    case Kind::Voltage: std::snprintf(text, sizeof text, "%d.%d", v / 10, v % 10); return text;
    case Kind::CacheSize:
        // The division is exact because sizes are powers of two: index 3 gives 128 << 3 = 1024,
        // shown as "1K", while index 2 stays "512".
        if (v >= 1024) {
            std::snprintf(text, sizeof text, "%dK", v / 1024);
            return text;
        }
        break;
    default: break;
    }
    std::snprintf(text, sizeof text, "%d", v);
    return text;
}

int findParameter(std::string_view identifier) {
    for (int p = 0; p < kParameterCount; ++p)
        if (identifier == kParameters[p].identifier) return p;
    return -1;
}

// Matches the exact label text, so "1K" finds a cache size but "1024" gives -1. p must be a valid
// number, so a -1 from findParameter has to be caught first.
int findValueIndex(int p, std::string_view label) {
    for (int j = 0; j < valueCount(p); ++j)
        if (valueLabel(p, j) == label) return j;
    return -1;
}

} // namespace corvida
