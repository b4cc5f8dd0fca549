// What constant evaluation shares with type checking.
#pragma once

#include "types.h"

#include <cstdint>

namespace corvida::lcc {

// The value of an integer constant converted to type `to`, stored as Node::value keeps it.
int64_t convertConst(int64_t v, const Type* from, const Type* to);

} // namespace corvida::lcc
