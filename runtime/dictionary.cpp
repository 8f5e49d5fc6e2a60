// Collection, Variant and Dictionary.
#include "runtime/dictionary.h"

#include "runtime/runtime_exception.h"
#include "runtime/text_functions.h"

// The index is 1-based and maps to items_[index - 1]; for three items only 1 to 3 succeed, while 0
// and 4 both throw.
const Text& Collection::Item(std::size_t index) const {
    if (index < 1 || index > items_.size()) throw OutOfBoundsException("Collection.Item " + std::to_string(index));
    return items_[index - 1];
}

std::int64_t Variant::IntegerValue() const {
    if (const auto* i = std::get_if<std::int64_t>(&value_)) return *i;
    // The cast truncates CDbl's result toward zero, so a text that CDbl reads as 2.9 yields 2.
    if (const auto* t = std::get_if<Text>(&value_)) return static_cast<std::int64_t>(CDbl(t->ToUTF8()));
    if (IsNil()) return 0;
    throw TypeMismatchException("collection used as a number");
}

Text Variant::TextValue() const {
    if (const auto* t = std::get_if<Text>(&value_)) return *t;
    if (const auto* i = std::get_if<std::int64_t>(&value_)) return Text(std::to_string(*i));
    if (IsNil()) return Text();
    throw TypeMismatchException("collection used as a text");
}

const std::shared_ptr<Collection>& Variant::CollectionValue() const {
    if (const auto* c = std::get_if<std::shared_ptr<Collection>>(&value_)) return *c;
    throw TypeMismatchException("value is not a collection");
}

// A type tag is prefixed so integer 5 becomes "i5" and text "5" becomes "t5", which never collide.
// Text is lowercased in ASCII only, so "Key" and "KEY" both map to "tkey". A nil key has its own
// entry under "n".
std::string Dictionary::IndexKey(const Variant& key) {
    if (const auto* i = std::get_if<std::int64_t>(&key.value_)) return "i" + std::to_string(*i);
    if (const auto* t = std::get_if<Text>(&key.value_)) return "t" + LowerASCII(t->ToUTF8());
    if (key.IsNil()) return "n";
    throw TypeMismatchException("a collection cannot be a dictionary key");
}

bool Dictionary::HasKey(const Variant& key) const { return index_.count(IndexKey(key)) != 0; }

const Variant& Dictionary::Value(const Variant& key) const {
    const auto hit = index_.find(IndexKey(key));
    // A missing nil key throws with an empty message; any other missing key throws with "key not
    // found".
    if (hit == index_.end()) throw KeyNotFoundException(key.IsNil() ? "" : "key not found");
    return entries_[hit->second].second;
}

// An existing key keeps its slot and its first-inserted key spelling, and only the value is
// replaced. A new key is appended at the end.
void Dictionary::SetValue(const Variant& key, Variant value) {
    const std::string k = IndexKey(key);
    const auto hit = index_.find(k);
    if (hit != index_.end()) {
        entries_[hit->second].second = std::move(value);
        return;
    }
    // The slot is recorded before the push, so entries_.size() at that moment is the new entry's
    // position.
    index_.emplace(k, entries_.size());
    entries_.emplace_back(key, std::move(value));
}

// An absent key returns a copy of fallback, but a collection key still throws from IndexKey.
Variant Dictionary::Lookup(const Variant& key, const Variant& fallback) const {
    const auto hit = index_.find(IndexKey(key));
    return hit == index_.end() ? fallback : entries_[hit->second].second;
}

// Erasing from the vector shifts every later entry down by one. Each stored slot above position is
// therefore decremented. For example, removing b from a, b, c moves c from slot 2 to slot 1.
void Dictionary::Remove(const Variant& key) {
    const auto hit = index_.find(IndexKey(key));
    if (hit == index_.end()) throw KeyNotFoundException("key not found");
    const std::size_t position = hit->second;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
    index_.erase(hit);
    for (auto& [name, slot] : index_) {
        if (slot > position) --slot;
    }
}

void Dictionary::Clear() {
    entries_.clear();
    index_.clear();
}

// Unlike Collection.Item, this index is 0-based.
const Variant& Dictionary::Key(std::size_t index) const {
    if (index >= entries_.size()) throw OutOfBoundsException("Dictionary.Key " + std::to_string(index));
    return entries_[index].first;
}
