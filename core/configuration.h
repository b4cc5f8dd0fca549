#pragma once
// One platform configuration: a value (not an index) per parameter, in parameter order.

#include "parameters.h"

#include <array>
#include <cstdint>

namespace corvida {

class Platform;

struct Configuration {
    // The voltage (SupplyVoltage) is held in tenths of a volt.
    std::array<int32_t, kParameterCount> values{};

    int32_t& operator[](int p) { return values[p]; }
    int32_t operator[](int p) const { return values[p]; }
    double volts() const { return tenthsToVolts(values[SupplyVoltage]); }
    friend bool operator==(const Configuration&, const Configuration&) = default;
};

// The configuration that the default selection spans.
Configuration defaultConfiguration();

// A cache needs room for at least one line per way; the platform refuses anything else.
bool isRealisable(int32_t size, int32_t lineSize, int32_t assoc);
bool isRealisable(const Configuration& c);

// Hands the configuration to the platform: 18 integers, then the voltage in volts. Returns
// whether the platform accepted it.
bool configurePlatform(Platform& platform, const Configuration& c);

} // namespace corvida
