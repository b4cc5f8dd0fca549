#pragma once
// Fixed constants of the power, energy and timing model. None of them is configurable.

namespace corvida::model {

constexpr double capUnit = 1e-13;     // processor, memory and cache energy
constexpr double capLine = 1e-12;     // cache and bus energy
constexpr double scaleCache = 1.8e-7; // cache energy (times capLine); bus energy (divides)
constexpr double scaleBus = 3e-8;     // bus energy
constexpr double vThreshold = 0.8;    // volts, clock frequency
constexpr double speedFactor = 1e8;   // hertz, clock frequency
constexpr unsigned missPenalty = 20;  // cycles per cache miss

} // namespace corvida::model
