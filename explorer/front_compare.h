#pragma once
// How close an exploration's front (its par file) comes to the exact front of a selection.

#include "explorer/front_set.h"

#include <string>
#include <vector>

namespace corvida {

// One row of a par file: the configuration and the figures as printed (4 significant digits).
struct ParRow {
    Configuration config{};
    double power = 0;
    double time = 0;
};

// Reads the rows of a par file (header first). False with `error` set when it cannot be read
// or a row is not in the par layout.
bool readParFile(const std::string& path, std::vector<ParRow>& rows, std::string& error);

struct FrontComparison {
    size_t rows = 0;        // rows of the par file
    size_t rowsOnFront = 0; // of them, configurations on the exact front
    size_t frontPoints = 0; // points of the exact front
    size_t missed = 0;      // of them, configurations the par file does not hold
    double exactVolume = 0; // area the exact front dominates up to the reference point
    double foundVolume = 0; // the same for the par rows
    double volumeRatio = 0; // foundVolume / exactVolume (1 when both are 0)
};

// Area of the (time, power) plane that the points dominate, bounded by the reference point.
struct TimePower {
    double time, power;
};
double dominatedArea(std::vector<TimePower> points, double refTime, double refPower);

// A par row on the front takes the front's exact figures; any other keeps its printed ones.
FrontComparison compareWithFront(const std::vector<ParRow>& rows,
                                 const std::vector<FrontPoint>& front, double refTime,
                                 double refPower);

} // namespace corvida
