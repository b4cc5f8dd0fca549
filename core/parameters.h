#pragma once
// The 19 tuning parameters of the platform, their legal values and the dialog's labels.
// A value is identified by its index in its parameter's list; every list grows with the index.

#include "mipsvm/bus_code.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvida {

// Parameter numbers: the one order used by configure, the grid, the drivers and the reports.
enum Parameter : int {
    ICacheSize = 0,
    ICacheLine,
    ICacheAssoc,
    DCacheSize,
    DCacheLine,
    DCacheAssoc,
    CpuIBusWidth,
    CpuIBusCode,
    CpuIBusAddrWidth,
    CpuIBusAddrCode,
    CpuDBusWidth,
    CpuDBusCode,
    CpuDBusAddrWidth,
    CpuDBusAddrCode,
    MemBusWidth,
    MemBusCode,
    MemBusAddrWidth,
    MemBusAddrCode,
    SupplyVoltage,
};

constexpr int kParameterCount = 19;
// Columns of a grid row; the voltage row is the only one that fills it.
constexpr int kMaxValueCount = 32;

// Number of legal values of parameter p.
int valueCount(int p);
// Value of index j of parameter p: bytes, ways, bits, a BusCode, or tenths of a volt.
int32_t valueOf(int p, int j);
// Index of the default selection of parameter p.
int defaultIndex(int p);

// "ICacheSize" ... "SupplyVoltage".
std::string_view parameterIdentifier(int p);
// Caption of the parameter's group in the dialog ("i$ size", "Supply Voltage").
std::string_view groupCaption(int p);
// Dialog label of index j of parameter p ("1K", "Bi", "2.8").
std::string valueLabel(int p, int j);

// Parameter number of an identifier, or -1 when there is none.
int findParameter(std::string_view identifier);
// Index of the value of parameter p whose label is `label`, or -1 when there is none.
int findValueIndex(int p, std::string_view label);

// Supply voltage in volts from tenths of a volt.
constexpr double tenthsToVolts(int32_t tenths) {
    return tenths / 10.0;
}

} // namespace corvida
