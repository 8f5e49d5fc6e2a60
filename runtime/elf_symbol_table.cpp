// Reading .symtab with its string table; every read is bounded by the file's size.
#include "runtime/elf_symbol_table.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Header = ElfW(Ehdr);
using Section = ElfW(Shdr);
using Symbol = ElfW(Sym);

// An open regular file whose reads fail rather than run past its end.
class BoundedFile {
public:
    // When opening fails, fstat fails, or the path is not a regular file, size_ stays 0. Every
    // later read of a nonzero length then fails instead of throwing.
    explicit BoundedFile(const std::string& path) {
        // O_NONBLOCK: opening a FIFO put in a module's place must not wait for a writer.
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat status {};
        if (fd_ >= 0 && ::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode)) size_ = status.st_size;
    }
    ~BoundedFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    BoundedFile(const BoundedFile&) = delete;
    BoundedFile& operator=(const BoundedFile&) = delete;

    // offset is checked first, so size_ - offset cannot wrap. With size 100, offset 90 and length
    // 20, 20 exceeds 10 and the read is refused.
    bool Fits(std::uint64_t offset, std::uint64_t length) const { return offset <= size_ && length <= size_ - offset; }

    bool ReadAt(std::uint64_t offset, void* out, std::uint64_t length) const {
        if (!Fits(offset, length)) return false;
        auto* bytes = static_cast<char*>(out);
        while (length > 0) {
            // Each pread asks for at most 1 GiB, and short reads simply loop for the rest.
            const std::size_t chunk = std::min<std::uint64_t>(length, std::uint64_t{1} << 30);
            const ssize_t got = ::pread(fd_, bytes, chunk, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;  // the file shrank, or could not be read
            bytes += got;
            offset += static_cast<std::uint64_t>(got);
            length -= static_cast<std::uint64_t>(got);
        }
        return true;
    }

    template <typename T>
    bool ReadArray(std::uint64_t offset, std::uint64_t count, std::vector<T>& out) const {
        // Comparing count with size_ / sizeof(T) first keeps count * sizeof(T) from overflowing. A
        // larger count could never fit the file anyway.
        if (count > size_ / sizeof(T) || !Fits(offset, count * sizeof(T))) return false;
        out.resize(count);
        return ReadAt(offset, out.data(), count * sizeof(T));
    }

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// The class, the byte order and e_shentsize must all match this process's Section layout, or the
// raw reads below would misinterpret the bytes.
bool IsNativeElf(const Header& header) {
    return std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
           header.e_ident[EI_CLASS] == (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) &&
           header.e_ident[EI_DATA] == (__BYTE_ORDER == __LITTLE_ENDIAN ? ELFDATA2LSB : ELFDATA2MSB) &&
           (header.e_type == ET_EXEC || header.e_type == ET_DYN) && header.e_shentsize == sizeof(Section);
}

// All section headers; with 0xff00 sections or more, e_shnum is 0 and section 0 holds the count.
bool ReadSections(const BoundedFile& file, const Header& header, std::vector<Section>& sections) {
    // An e_shoff of 0 means the file has no section header table.
    if (header.e_shoff == 0) return false;
    std::uint64_t count = header.e_shnum;
    if (count == 0) {
        Section first{};
        if (!file.ReadAt(header.e_shoff, &first, sizeof first)) return false;
        count = first.sh_size;
    }
    return count > 0 && file.ReadArray(header.e_shoff, count, sections);
}

// Global before weak before local, so an alias reads as dladdr would name it.
int BindingRank(unsigned char info) {
    switch (ELF64_ST_BIND(info)) {
        case STB_GLOBAL: return 0;
        case STB_WEAK: return 1;
        default: return 2;
    }
}

}  // namespace

std::optional<ElfSymbolTable> ElfSymbolTable::Read(const std::string& path) {
    const BoundedFile file(path);
    Header header{};
    if (!file.ReadAt(0, &header, sizeof header) || !IsNativeElf(header)) return std::nullopt;
    std::vector<Section> sections;
    if (!ReadSections(file, header, sections)) return std::nullopt;

    // Only the first SHT_SYMTAB section is used.
    const auto symtab = std::find_if(sections.begin(), sections.end(),
                                     [](const Section& s) { return s.sh_type == SHT_SYMTAB; });
    // sh_link gives the index of the symbol names' string table, so it is bounds-checked against
    // the sections read.
    if (symtab == sections.end() || symtab->sh_entsize != sizeof(Symbol) || symtab->sh_link >= sections.size())
        return std::nullopt;
    const Section& strtab = sections[symtab->sh_link];
    if (strtab.sh_type != SHT_STRTAB || !file.Fits(strtab.sh_offset, strtab.sh_size)) return std::nullopt;

    std::vector<Symbol> symbols;
    // Dividing by the entry size drops any trailing partial entry.
    if (!file.ReadArray(symtab->sh_offset, symtab->sh_size / sizeof(Symbol), symbols)) return std::nullopt;
    ElfSymbolTable table;
    table.absoluteAddresses_ = header.e_type == ET_EXEC;
    // One extra 00 byte guarantees the last name is terminated even if the table does not end with
    // one. NameAt relies on this when it returns c_str() from an offset.
    table.names_.resize(strtab.sh_size + 1, '\0');
    if (!file.ReadAt(strtab.sh_offset, table.names_.data(), strtab.sh_size)) return std::nullopt;

    struct Candidate {
        Function function;
        int rank;
    };
    std::vector<Candidate> candidates;
    for (const Symbol& symbol : symbols) {
        // Only defined functions with a nonzero size are kept. The symbol's end must not wrap past
        // 2^64, and its name must be in range and non-empty.
        if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_shndx == SHN_UNDEF || symbol.st_size == 0 ||
            symbol.st_value + symbol.st_size < symbol.st_value || symbol.st_name >= strtab.sh_size ||
            table.names_[symbol.st_name] == '\0')
            continue;
        candidates.push_back({{symbol.st_value, symbol.st_value + symbol.st_size, symbol.st_name},
                              BindingRank(symbol.st_info)});
    }
    // Aliases at one start are ordered global, then weak, then local. The sort is stable, so equal
    // ranks keep their symbol-table order.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.function.start != b.function.start ? a.function.start < b.function.start : a.rank < b.rank;
    });
    table.functions_.reserve(candidates.size());
    // Only the first candidate for each start survives, so a global and a local at the same
    // address keep the global's name.
    for (const Candidate& candidate : candidates) {
        if (table.functions_.empty() || table.functions_.back().start != candidate.function.start)
            table.functions_.push_back(candidate.function);
    }
    return table;
}

std::string_view ElfSymbolTable::NameAt(std::uint64_t address) const {
    // upper_bound finds the first function starting after address, so the one before it is the
    // only candidate. With [0x100, 0x180) and [0x200, 0x240), address 0x1a0 picks the first
    // function, fails the end check and yields empty.
    auto after = std::upper_bound(functions_.begin(), functions_.end(), address,
                                  [](std::uint64_t a, const Function& f) { return a < f.start; });
    // An address below every start has no candidate.
    if (after == functions_.begin()) return {};
    const Function& function = *std::prev(after);
    if (address >= function.end) return {};
    return names_.c_str() + function.name;
}
