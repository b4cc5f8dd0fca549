#pragma once
#include <cstdint>

namespace corvida {

// Encoding of a group of bus lines; the values are those of the parameter space's value indices.
enum BusCode : int32_t {
    Bi = 0, // plain binary: the word goes on the lines unchanged
    Gr = 1, // Gray code
    In = 2, // bus-invert code with one extra invert line
};

} // namespace corvida
