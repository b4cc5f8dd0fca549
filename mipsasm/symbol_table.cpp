/*
 * Stores symbols in a deque and finds them through a hash index that points into it.
 */
#include "symbol_table.h"

namespace corvida {

Symbol& SymbolTable::findOrDefine(std::string_view name, int32_t address) {
    auto found = index_.find(name);
    if (found != index_.end()) {
        Symbol& symbol = *found->second;
        if (symbol.address == kUndefinedAddress) symbol.address = address;
        return symbol;
    }
    Symbol& symbol = entries_.emplace_back(Symbol{std::string(name), address});
    // The key must view the stored name, since the caller's characters may not outlive this call.
    index_.emplace(std::string_view(symbol.name), &symbol);
    return symbol;
}

const Symbol* SymbolTable::find(std::string_view name) const {
    auto found = index_.find(name);
    return found == index_.end() ? nullptr : found->second;
}

void SymbolTable::clear() {
    index_.clear();
    entries_.clear();
}

} // namespace corvida
