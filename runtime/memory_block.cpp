// MemoryBlock accessors.
#include "runtime/memory_block.h"

#include "runtime/runtime_exception.h"
#include "runtime/text.h"

MemoryBlock MemoryBlock::FromBytes(std::string bytes) {
    MemoryBlock block;
    block.bytes_ = std::move(bytes);
    return block;
}

std::uint64_t MemoryBlock::Number(std::size_t offset, std::size_t size) const {
    // The bound is checked as size > Size() - offset so that it cannot overflow. A read of size 0
    // at offset Size() passes and returns 0.
    if (offset > bytes_.size() || size > bytes_.size() - offset) {
        throw OutOfBoundsException("MemoryBlock offset " + std::to_string(offset));
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        // Bytes are shifted in most significant first. In little-endian order they are taken from
        // the far end, so bytes 01 02 give 0x0201, or 0x0102 in big-endian.
        const auto b = static_cast<unsigned char>(bytes_[offset + (LittleEndian ? size - 1 - i : i)]);
        value = (value << 8) | b;
    }
    return value;
}

// Each cast keeps the low bits of Number's result, which already fits the width.
std::uint8_t MemoryBlock::Byte(std::size_t offset) const { return static_cast<std::uint8_t>(Number(offset, 1)); }
std::uint16_t MemoryBlock::UInt16Value(std::size_t offset) const { return static_cast<std::uint16_t>(Number(offset, 2)); }
std::uint32_t MemoryBlock::UInt32Value(std::size_t offset) const { return static_cast<std::uint32_t>(Number(offset, 4)); }

void MemoryBlock::SetByte(std::size_t offset, std::uint8_t value) {
    if (offset >= bytes_.size()) throw OutOfBoundsException("MemoryBlock offset " + std::to_string(offset));
    bytes_[offset] = static_cast<char>(value);
}

std::string MemoryBlock::CString(std::size_t offset) const {
    // An offset equal to Size() returns an empty string.
    if (offset > bytes_.size()) throw OutOfBoundsException("MemoryBlock offset " + std::to_string(offset));
    const std::size_t end = bytes_.find('\0', offset);
    return bytes_.substr(offset, end == std::string::npos ? std::string::npos : end - offset);
}

std::string MemoryBlock::WString(std::size_t offset) const {
    if (offset > bytes_.size()) throw OutOfBoundsException("MemoryBlock offset " + std::to_string(offset));
    std::size_t end = offset;
    while (end + 1 < bytes_.size() && !(bytes_[end] == '\0' && bytes_[end + 1] == '\0')) end += 2;
    return UTF16ToUTF8(std::string_view(bytes_).substr(offset, end - offset), false);
}

std::string MemoryBlock::StringValue(std::size_t offset, std::size_t length) const {
    if (offset > bytes_.size()) throw OutOfBoundsException("MemoryBlock offset " + std::to_string(offset));
    // substr cuts length at the end of the block.
    return bytes_.substr(offset, length);
}
