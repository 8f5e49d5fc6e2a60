// The framework's Variant, Collection and insertion-ordered Dictionary.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "runtime/text.h"

// A collection of texts; items are numbered from 1.
class Collection {
public:
    void Add(Text item) { items_.push_back(std::move(item)); }
    std::size_t Count() const { return items_.size(); }
    const Text& Item(std::size_t index) const;  // 1-based; OutOfBoundsException outside

private:
    std::vector<Text> items_;
};

// A dictionary key or value: nothing, an integer, a text, or a collection of texts.
class Variant {
public:
    Variant() = default;
    Variant(int value) : value_(std::int64_t{value}) {}  // NOLINT
    Variant(std::int64_t value) : value_(value) {}       // NOLINT
    Variant(Text value) : value_(std::move(value)) {}    // NOLINT
    Variant(const char* value) : value_(Text(value)) {}  // NOLINT
    Variant(std::shared_ptr<Collection> value) : value_(std::move(value)) {}  // NOLINT

    bool IsNil() const { return std::holds_alternative<std::monostate>(value_); }
    bool IsInteger() const { return std::holds_alternative<std::int64_t>(value_); }
    bool IsText() const { return std::holds_alternative<Text>(value_); }
    bool IsCollection() const { return std::holds_alternative<std::shared_ptr<Collection>>(value_); }

    // Integer value; a text converts through CDbl; TypeMismatchException for a collection.
    std::int64_t IntegerValue() const;
    // Text value; an integer converts to its decimal text; "" for nothing; TypeMismatchException for a collection.
    Text TextValue() const;
    // The collection; TypeMismatchException for anything else.
    const std::shared_ptr<Collection>& CollectionValue() const;

private:
    friend class Dictionary;
    std::variant<std::monostate, std::int64_t, Text, std::shared_ptr<Collection>> value_;
};

// Insertion-ordered dictionary. Text keys match ignoring letter case; a replaced entry keeps
// its place and the spelling of the key first inserted. Integer and text keys never match each other.
class Dictionary {
public:
    std::size_t Count() const { return entries_.size(); }
    bool HasKey(const Variant& key) const;
    // The value under key; KeyNotFoundException when absent.
    const Variant& Value(const Variant& key) const;
    void SetValue(const Variant& key, Variant value);
    Variant Lookup(const Variant& key, const Variant& fallback) const;
    void Remove(const Variant& key);  // KeyNotFoundException when absent
    void Clear();
    // The key at index, 0 to Count - 1, in first-insertion order; OutOfBoundsException outside.
    const Variant& Key(std::size_t index) const;

private:
    static std::string IndexKey(const Variant& key);

    std::vector<std::pair<Variant, Variant>> entries_;
    std::unordered_map<std::string, std::size_t> index_;
};
