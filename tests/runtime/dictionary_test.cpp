// Variant, Collection and the insertion-ordered Dictionary.
#include <gtest/gtest.h>

#include "runtime/dictionary.h"
#include "runtime/runtime_exception.h"

TEST(Dictionary, KeepsFirstInsertionOrderAndSpelling) {
    Dictionary d;
    d.SetValue(Text("TIT2"), Text("a"));
    d.SetValue(Text("TPE1"), Text("b"));
    // Keys compare without regard to case. "tit2" replaces the value, but the key keeps its first
    // spelling "TIT2" and index 0.
    d.SetValue(Text("tit2"), Text("c"));  // replaces, keeps its place and spelling
    ASSERT_EQ(d.Count(), 2u);
    EXPECT_EQ(d.Key(0).TextValue().Bytes(), "TIT2");
    EXPECT_EQ(d.Key(1).TextValue().Bytes(), "TPE1");
    EXPECT_EQ(d.Value(Text("Tit2")).TextValue().Bytes(), "c");
    // Removing the first key moves the rest down one place, so index 1 is then out of range.
    d.Remove(Text("TIT2"));
    EXPECT_EQ(d.Key(0).TextValue().Bytes(), "TPE1");
    EXPECT_EQ(d.Value(Text("TPE1")).TextValue().Bytes(), "b");
    EXPECT_THROW(d.Key(1), OutOfBoundsException);
}

// The integer key 5 and the text key "5" are different keys. Lookup returns its default for a
// missing key, while Value throws KeyNotFoundException.
TEST(Dictionary, IntegerAndTextKeysAreDistinct) {
    Dictionary d;
    d.SetValue(5, Text("five"));
    EXPECT_TRUE(d.HasKey(5));
    EXPECT_FALSE(d.HasKey(Text("5")));
    EXPECT_EQ(d.Lookup(6, Text("Unknown")).TextValue().Bytes(), "Unknown");
    EXPECT_THROW(d.Value(Text("5")), KeyNotFoundException);
}

// Collection items are numbered from 1, so 0 and Count+1 both throw. A Variant holding a
// collection cannot be read as text.
TEST(Dictionary, CollectionsAsValues) {
    auto items = std::make_shared<Collection>();
    items->Add(Text("x"));
    items->Add(Text("y"));
    Dictionary d;
    d.SetValue(Text("COMM"), items);
    const Variant& v = d.Value(Text("COMM"));
    ASSERT_TRUE(v.IsCollection());
    EXPECT_EQ(v.CollectionValue()->Item(1).Bytes(), "x");
    EXPECT_EQ(v.CollectionValue()->Item(2).Bytes(), "y");
    EXPECT_THROW(v.CollectionValue()->Item(0), OutOfBoundsException);
    EXPECT_THROW(v.CollectionValue()->Item(3), OutOfBoundsException);
    EXPECT_THROW(v.TextValue(), TypeMismatchException);
}

// An integer becomes decimal text, and text becomes the integer of its leading digits ("17 x"
// gives 17). A nil Variant reads as empty text.
TEST(Variant, Conversions) {
    EXPECT_EQ(Variant(42).TextValue().Bytes(), "42");
    EXPECT_EQ(Variant(Text("17 x")).IntegerValue(), 17);
    EXPECT_TRUE(Variant().IsNil());
    EXPECT_EQ(Variant().TextValue().Bytes(), "");
}
