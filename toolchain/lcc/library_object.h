// The runtime library compiled once: a module written as text, read back by every link.
#pragma once

#include "module.h"

#include <string>

namespace corvida::lcc {

std::string writeLibraryObject(const Module& m);
// False with `error` saying what is wrong when `text` is not a library object.
bool readLibraryObject(const std::string& text, Module& m, std::string& error);

} // namespace corvida::lcc
