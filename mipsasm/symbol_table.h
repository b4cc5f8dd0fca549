#pragma once
// The assembler's symbols: one name space for code and data, entries kept in order of creation,
// looked up by exact name through a hash index so that large sources stay linear.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace corvida {

constexpr int32_t kUndefinedAddress = -1;

struct Symbol {
    std::string name;
    int32_t address; // record index, data offset, or kUndefinedAddress
};

class SymbolTable {
  public:
    // Returns the entry of that name, creating it when absent. A real address defines an entry
    // that is still undefined; an entry that already has an address keeps it (first definition
    // wins). Entries never move, so references to them stay valid until clear().
    Symbol& findOrDefine(std::string_view name, int32_t address);
    // The entry of that name, or nullptr; creates nothing.
    const Symbol* find(std::string_view name) const;

    std::size_t size() const { return entries_.size(); }
    // Entries in order of creation.
    const std::deque<Symbol>& entries() const { return entries_; }
    void clear();

  private:
    std::deque<Symbol> entries_;
    // Keys view the names held by entries_, which do not move.
    std::unordered_map<std::string_view, Symbol*> index_;
};

} // namespace corvida
