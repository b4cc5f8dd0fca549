#pragma once
// The `corvida` command line: simulate, explore or run a program over a parameter selection.

#include "exit_codes.h"

namespace corvida::cli {

int runCommandLine(int argc, char** argv);

} // namespace corvida::cli
