// The function symbols of an ELF file's static symbol table, to name code addresses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Unlike the dynamic symbol table that dladdr reads, .symtab also holds local functions: those in
// anonymous namespaces and the ".cold" parts the optimiser splits off (catch handlers).
class ElfSymbolTable {
public:
    // The table of the ELF file at path; nullopt when the file cannot be read, is not an ELF file
    // of this process's class and byte order, has no .symtab, or its layout does not fit the file.
    static std::optional<ElfSymbolTable> Read(const std::string& path);

    // True for a fixed-address executable (ET_EXEC), whose symbol values are absolute addresses;
    // otherwise they are relative to the module's load base.
    bool AbsoluteAddresses() const { return absoluteAddresses_; }
    // The mangled name of the function whose [value, value + size) holds address; empty if none.
    std::string_view NameAt(std::uint64_t address) const;
    std::size_t FunctionCount() const { return functions_.size(); }

private:
    struct Function {
        std::uint64_t start;
        std::uint64_t end;
        std::uint32_t name;  // offset into names_
    };
    std::vector<Function> functions_;  // by start; functions do not nest, aliases are merged
    std::string names_;                // the string table, with a 00 after its end
    bool absoluteAddresses_ = false;
};
