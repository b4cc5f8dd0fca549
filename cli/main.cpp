#include "commands.h"

int main(int argc, char** argv) {
    return corvida::cli::runCommandLine(argc, argv);
}
