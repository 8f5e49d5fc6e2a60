// A block of bytes with numbers and strings read at offsets, in either byte order.
#pragma once

#include <cstdint>
#include <string>

class MemoryBlock {
public:
    MemoryBlock() = default;
    explicit MemoryBlock(std::size_t size) : bytes_(size, '\0') {}
    static MemoryBlock FromBytes(std::string bytes);

    std::size_t Size() const { return bytes_.size(); }
    const std::string& Bytes() const { return bytes_; }
    std::string& MutableBytes() { return bytes_; }

    bool LittleEndian = true;

    // Reads outside the block raise OutOfBoundsException.
    std::uint8_t Byte(std::size_t offset) const;
    void SetByte(std::size_t offset, std::uint8_t value);
    std::uint16_t UInt16Value(std::size_t offset) const;
    std::uint32_t UInt32Value(std::size_t offset) const;
    std::int16_t Short(std::size_t offset) const { return static_cast<std::int16_t>(UInt16Value(offset)); }
    std::int32_t Long(std::size_t offset) const { return static_cast<std::int32_t>(UInt32Value(offset)); }
    // Bytes from offset to the first 00 (or the end).
    std::string CString(std::size_t offset) const;
    // UTF-16LE units from offset to the unit 0000 (or the end), as UTF-8.
    std::string WString(std::size_t offset) const;
    // length bytes from offset, cut at the end of the block.
    std::string StringValue(std::size_t offset, std::size_t length) const;

private:
    std::uint64_t Number(std::size_t offset, std::size_t size) const;
    std::string bytes_;
};
