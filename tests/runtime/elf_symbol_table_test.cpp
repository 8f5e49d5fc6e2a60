// The static symbol table read from ELF files: this test program itself, and damaged copies of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <fstream>
#include <link.h>
#include <random>
#include <sys/stat.h>

#include "runtime/elf_symbol_table.h"
#include "tests/support/test_support.h"

namespace {

using Header = ElfW(Ehdr);
using Section = ElfW(Shdr);
using Symbol = ElfW(Sym);

// noipa keeps the function from being inlined or cloned, so the symbol table has one symbol at
// exactly this address.
[[gnu::noipa]] int LocalFunction(int x) { return x * 3 + 1; }

// What the table's values are relative to, for the module holding address.
std::uintptr_t LoadBase(const void* address) {
    // dladdr1 with RTLD_DL_LINKMAP hands back the module's link_map. Its l_addr is the offset
    // between run-time addresses and those in the file, and 0 is returned when the lookup fails.
    Dl_info info{};
    link_map* module = nullptr;
    if (dladdr1(address, &info, reinterpret_cast<void**>(&module), RTLD_DL_LINKMAP) == 0 || module == nullptr)
        return 0;
    return module->l_addr;
}

// memcpy avoids a misaligned cast, because offsets into the file bytes need not suit T's
// alignment. The caller must keep offset + sizeof(T) within bytes.
template <typename T>
T At(const std::string& bytes, std::uint64_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// These are the value's in-memory bytes, so they are in host byte order, the same order as this
// program's own ELF data.
template <typename T>
std::string BytesOf(T value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// Overwrites bytes of a file in place; returns what was there.
std::string Overwrite(const std::filesystem::path& path, std::uint64_t offset, const std::string& bytes) {
    // Opening for both reading and writing neither truncates nor appends. The old bytes are read
    // and then overwritten at the same offset, and they are returned so the caller can undo the
    // change.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    std::string old(bytes.size(), '\0');
    file.seekg(static_cast<std::streamoff>(offset));
    file.read(old.data(), static_cast<std::streamsize>(old.size()));
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return old;
}

bool Readable(const std::filesystem::path& path) { return ElfSymbolTable::Read(path.string()).has_value(); }

TEST(ElfSymbolTable, NamesALocalFunctionOfThisProgram) {
    const auto table = ElfSymbolTable::Read("/proc/self/exe");
    ASSERT_TRUE(table.has_value());
    const auto start = reinterpret_cast<std::uintptr_t>(&LocalFunction);
    // Unless the table holds absolute addresses, its values are relative to the load base, so the
    // run-time address is turned back into a file address.
    const std::uint64_t value =
        table->AbsoluteAddresses() ? start : start - LoadBase(reinterpret_cast<const void*>(start));
    // This is the Itanium-mangled name of LocalFunction(int) in the anonymous namespace. The
    // lookup at value + 1 shows that an address inside the function's range still names it, while
    // 0 and the largest address name nothing.
    EXPECT_EQ(table->NameAt(value), "_ZN12_GLOBAL__N_113LocalFunctionEi");
    EXPECT_EQ(table->NameAt(value + 1), "_ZN12_GLOBAL__N_113LocalFunctionEi");
    EXPECT_EQ(table->NameAt(0), "");
    EXPECT_EQ(table->NameAt(~std::uint64_t{0}), "");
}

TEST(ElfSymbolTable, NothingFromWhatIsNoElfFile) {
    test::TempDir dir;
    test::WriteFileBytes(dir / "text", "not an ELF file");
    test::WriteFileBytes(dir / "empty", "");
    // The magic bytes alone are far shorter than an ELF header.
    test::WriteFileBytes(dir / "magic only", "\x7f" "ELF");
    // A FIFO must neither be waited on for a writer nor read.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    for (const auto& path : {dir / "text", dir / "empty", dir / "magic only", dir / "missing", dir / "fifo",
                             dir.Path(), std::filesystem::path("/dev/null")}) {
        EXPECT_FALSE(Readable(path)) << path;
    }
}

// A copy of this test program in a temporary folder, and where its ELF structures lie.
struct ElfCopyFixture : ::testing::Test {
    // Members start in declaration order, so dir and copy exist before the body writes the copy,
    // and bytes is filled before header reads from it. The loop keeps the last SHT_SYMTAB section.
    // If there is none, symtab stays 0 and TheUndamagedCopyReads fails on that.
    ElfCopyFixture() : bytes(test::ReadFileBytes("/proc/self/exe")), header(At<Header>(bytes, 0)) {
        test::WriteFileBytes(copy, bytes);
        for (std::uint64_t i = 0; i < header.e_shnum; ++i) {
            if (SectionAt(i).sh_type == SHT_SYMTAB) symtab = i;
        }
        strtab = SectionAt(symtab).sh_link;
    }
    // Header i lies at e_shoff + i * sizeof(Section). This assumes e_shentsize equals
    // sizeof(Section), which DamagedLayoutsGiveNothing shows the reader rejects otherwise.
    Section SectionAt(std::uint64_t index) const { return At<Section>(bytes, header.e_shoff + index * sizeof(Section)); }
    // Where a field of a section header lies in the file.
    std::uint64_t FieldOf(std::uint64_t index, std::size_t field) const {
        // For example, FieldOf(symtab, offsetof(Section, sh_offset)) is where the symbol table's
        // file offset is stored.
        return header.e_shoff + index * sizeof(Section) + field;
    }

    test::TempDir dir;
    std::filesystem::path copy = dir / "copy";
    std::string bytes;
    Header header;
    std::uint64_t symtab = 0;
    std::uint64_t strtab = 0;
};

TEST_F(ElfCopyFixture, TheUndamagedCopyReads) {
    ASSERT_NE(symtab, 0u) << "the test program has a .symtab";
    const auto table = ElfSymbolTable::Read(copy.string());
    ASSERT_TRUE(table.has_value());
    // A linked test program has far more than 100 functions, so a count this high shows that the
    // symbols were really read.
    EXPECT_GT(table->FunctionCount(), 100u);
}

TEST_F(ElfCopyFixture, TruncatedCopiesGiveNothing) {
    // The section headers end the file, so every truncation cuts into them.
    ASSERT_EQ(header.e_shoff + header.e_shnum * sizeof(Section), bytes.size());
    // The cuts fall inside the section headers, right at their start, just past the starts of the
    // string and symbol tables, and within and before the file header, plus 63 evenly spaced
    // lengths.
    std::vector<std::uint64_t> lengths = {bytes.size() - 1,
                                          bytes.size() - sizeof(Section),
                                          header.e_shoff + 1,
                                          header.e_shoff,
                                          SectionAt(strtab).sh_offset + 1,
                                          SectionAt(symtab).sh_offset + 1,
                                          sizeof(Header),
                                          sizeof(Header) - 1,
                                          4,
                                          0};
    for (std::uint64_t part = 1; part < 64; ++part) lengths.push_back(bytes.size() * part / 64);
    // Longest first, so each resize only shrinks the same copy. Growing it back would pad with
    // zeros instead of restoring the cut bytes.
    std::sort(lengths.rbegin(), lengths.rend());
    for (const std::uint64_t length : lengths) {
        std::filesystem::resize_file(copy, length);
        EXPECT_FALSE(Readable(copy)) << "cut at " << length;
    }
}

TEST_F(ElfCopyFixture, DamagedLayoutsGiveNothing) {
    using Patches = std::vector<std::pair<std::uint64_t, std::string>>;
    const std::uint64_t size = bytes.size();
    // huge is 16 below the maximum, so any offset plus a size of at least 17 wraps past zero.
    const std::uint64_t huge = ~std::uint64_t{0} - 16;
    // These are the ELF class and byte order this process does not use, so the patched header
    // claims a layout the reader must refuse.
    const char otherClass = sizeof(void*) == 8 ? ELFCLASS32 : ELFCLASS64;
    const char otherOrder = __BYTE_ORDER == __LITTLE_ENDIAN ? ELFDATA2MSB : ELFDATA2LSB;
    // Each helper returns one patch: the file offset of a section-header field and the bytes to
    // put there.
    const auto sectionField = [&](std::uint64_t index, std::size_t field, auto value) {
        return std::pair{FieldOf(index, field), BytesOf(value)};
    };
    const auto symtabField = [&](std::size_t field, auto value) { return sectionField(symtab, field, value); };
    const auto strtabField = [&](std::size_t field, auto value) { return sectionField(strtab, field, value); };
    const std::pair<const char*, Patches> rows[] = {
        {"magic", {{EI_MAG1, "X"}}},
        {"class", {{EI_CLASS, std::string(1, otherClass)}}},
        {"byte order", {{EI_DATA, std::string(1, otherOrder)}}},
        {"object type", {{offsetof(Header, e_type), BytesOf<ElfW(Half)>(ET_REL)}}},
        {"section header size", {{offsetof(Header, e_shentsize), BytesOf<ElfW(Half)>(sizeof(Section) + 8)}}},
        {"no section headers", {{offsetof(Header, e_shoff), BytesOf<ElfW(Off)>(0)}}},
        {"section headers past the end", {{offsetof(Header, e_shoff), BytesOf<ElfW(Off)>(size)}}},
        {"section headers wrap around", {{offsetof(Header, e_shoff), BytesOf<ElfW(Off)>(huge)}}},
        {"more section headers than fit", {{offsetof(Header, e_shnum), BytesOf<ElfW(Half)>(0xffff)}}},
        {"extended count of none", {{offsetof(Header, e_shnum), BytesOf<ElfW(Half)>(0)}}},
        {"extended count past the end",
         {{offsetof(Header, e_shnum), BytesOf<ElfW(Half)>(0)}, sectionField(0, offsetof(Section, sh_size), huge)}},
        {"no symbol table", {symtabField(offsetof(Section, sh_type), ElfW(Word){SHT_PROGBITS})}},
        {"symbol size", {symtabField(offsetof(Section, sh_entsize), ElfW(Xword){sizeof(Symbol) / 2})}},
        {"symbols past the end", {symtabField(offsetof(Section, sh_offset), ElfW(Off){size})}},
        {"symbols run past the end", {symtabField(offsetof(Section, sh_size), ElfW(Xword){size})}},
        {"symbols wrap around", {symtabField(offsetof(Section, sh_offset), ElfW(Off){huge})}},
        {"symbol count beyond any file", {symtabField(offsetof(Section, sh_size), ElfW(Xword){huge & ~0xffull})}},
        {"string table index out of range", {symtabField(offsetof(Section, sh_link), ElfW(Word){header.e_shnum})}},
        {"string table index huge", {symtabField(offsetof(Section, sh_link), ElfW(Word){0xffffffff})}},
        {"string table is no string table", {symtabField(offsetof(Section, sh_link), ElfW(Word)(symtab))}},
        {"strings past the end", {strtabField(offsetof(Section, sh_offset), ElfW(Off){size})}},
        {"strings run past the end", {strtabField(offsetof(Section, sh_size), ElfW(Xword){size})}},
        {"strings wrap around", {strtabField(offsetof(Section, sh_size), ElfW(Xword){huge})}},
    };
    ASSERT_TRUE(Readable(copy));
    // Each row's patches are applied, then undone in reverse order, so patches that overlap still
    // restore the original bytes.
    for (const auto& [what, patches] : rows) {
        std::vector<std::string> old;
        for (const auto& [offset, patch] : patches) old.push_back(Overwrite(copy, offset, patch));
        EXPECT_FALSE(Readable(copy)) << what;
        for (std::size_t i = patches.size(); i-- > 0;) Overwrite(copy, patches[i].first, old[i]);
    }
    EXPECT_TRUE(Readable(copy)) << "every patch was undone";
}

TEST_F(ElfCopyFixture, SymbolsOutsideTheirTablesNameNothing) {
    const Section symbols = SectionAt(symtab);
    const Section strings = SectionAt(strtab);
    // Each row damages every symbol the same way. The file still reads, but no symbol may count as
    // a function: a name at sh_size lies just past the strings, a range from max-8 of length 16
    // wraps, and a size of 0 covers nothing.
    const std::pair<const char*, void (*)(Symbol&, const Section&)> rows[] = {
        {"names past the strings", [](Symbol& s, const Section& names) { s.st_name = names.sh_size; }},
        {"ranges that wrap around",
         [](Symbol& s, const Section&) {
             s.st_value = ~ElfW(Addr){0} - 8;
             s.st_size = 16;
         }},
        {"no sizes", [](Symbol& s, const Section&) { s.st_size = 0; }},
    };
    for (const auto& [what, damage] : rows) {
        std::string damaged = bytes;
        // The loop condition stops before any partial entry at the end of the section.
        for (std::uint64_t at = symbols.sh_offset; at + sizeof(Symbol) <= symbols.sh_offset + symbols.sh_size;
             at += sizeof(Symbol)) {
            auto symbol = At<Symbol>(damaged, at);
            damage(symbol, strings);
            std::memcpy(damaged.data() + at, &symbol, sizeof symbol);
        }
        test::WriteFileBytes(copy, damaged);
        const auto table = ElfSymbolTable::Read(copy.string());
        ASSERT_TRUE(table.has_value()) << what;
        EXPECT_EQ(table->FunctionCount(), 0u) << what;
        // max-4 lies inside the wrapped range, which must still name nothing.
        EXPECT_EQ(table->NameAt(~ElfW(Addr){0} - 4), "") << what;
    }
}

TEST_F(ElfCopyFixture, RandomDamageNeverCrashes) {
    // Bytes flipped where the reader looks: the file header, the section headers, the symbols' start.
    const std::pair<std::uint64_t, std::uint64_t> regions[] = {
        {0, sizeof(Header)},
        {header.e_shoff, header.e_shnum * sizeof(Section)},
        {SectionAt(symtab).sh_offset, std::min<std::uint64_t>(SectionAt(symtab).sh_size, 4096)},
    };
    // A fixed seed makes the damage the same on every run. Each of 200 rounds overwrites 1 to 8
    // random bytes within the three regions.
    std::mt19937_64 random(20261214);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::pair<std::uint64_t, std::string>> undo;
        for (int flip = 1 + static_cast<int>(random() % 8); flip > 0; --flip) {
            const auto& [start, length] = regions[random() % std::size(regions)];
            const std::uint64_t at = start + random() % length;
            // Every old byte is saved, and the undo runs in reverse, so a byte hit twice in one
            // round gets its original value back.
            undo.emplace_back(at, Overwrite(copy, at, std::string(1, static_cast<char>(random()))));
        }
        if (const auto table = ElfSymbolTable::Read(copy.string())) {
            // The names found are ignored. Only the parsing and lookups up to four times the file
            // size are exercised.
            for (int probe = 0; probe < 64; ++probe) table->NameAt(random() % (bytes.size() * 4));
        }
        for (auto it = undo.rbegin(); it != undo.rend(); ++it) Overwrite(copy, it->first, it->second);
    }
    EXPECT_TRUE(Readable(copy)) << "every flip was undone";
}

}  // namespace
