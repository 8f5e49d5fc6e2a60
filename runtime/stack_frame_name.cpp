// Naming stack frames: the module's .symtab first, as dladdr sees only the exported symbols.
#include "runtime/stack_frame_name.h"

#include <cstdint>
#include <cstdio>
#include <dlfcn.h>
#include <link.h>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

#include "runtime/elf_symbol_table.h"

namespace {

// The module's table, read at the first frame in it and kept; null where it has none.
const ElfSymbolTable* TableOf(const link_map& module) {
    static std::mutex mutex;
    // Never freed, so frames can still be named while static objects are destroyed.
    static auto* tables = new std::unordered_map<std::string, std::unique_ptr<const ElfSymbolTable>>();
    try {
        // The main program has no l_name, and dladdr's name for it is argv[0], which may be relative;
        // /proc/self/exe is the running file even if it has since been replaced on disk.
        const std::string path = module.l_name[0] == '\0' ? "/proc/self/exe" : module.l_name;
        const std::lock_guard lock(mutex);
        auto found = tables->find(path);
        if (found == tables->end()) {
            std::optional<ElfSymbolTable> table = ElfSymbolTable::Read(path);
            auto kept = table ? std::make_unique<const ElfSymbolTable>(std::move(*table)) : nullptr;
            found = tables->emplace(path, std::move(kept)).first;
        }
        return found->second.get();
    } catch (const std::bad_alloc&) {
        return nullptr;  // not remembered: a later frame may find the memory
    }
}

}  // namespace

std::string StackFrameName(const void* returnAddress) {
    const auto address = reinterpret_cast<std::uintptr_t>(returnAddress);
    // A call to a function that does not return (a throw) may be its caller's last instruction, so
    // the return address can lie just past the caller: name the byte before it.
    const std::uintptr_t inside = address - 1;
    Dl_info info{};
    link_map* module = nullptr;
    if (dladdr1(reinterpret_cast<void*>(inside), &info, reinterpret_cast<void**>(&module), RTLD_DL_LINKMAP) != 0) {
        if (const ElfSymbolTable* table = module != nullptr ? TableOf(*module) : nullptr) {
            const std::uintptr_t value = table->AbsoluteAddresses() ? inside : inside - module->l_addr;
            if (const std::string_view name = table->NameAt(value); !name.empty()) return std::string(name);
        }
        if (info.dli_sname != nullptr) return info.dli_sname;
    }
    char text[512];
    if (info.dli_fname != nullptr) {
        const auto base = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
        std::snprintf(text, sizeof text, "%s+0x%lx", info.dli_fname, static_cast<unsigned long>(address - base));
    } else {
        std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(address));
    }
    return text;
}
