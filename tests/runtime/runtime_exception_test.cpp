// Exceptions capture the stack where they are raised.
#include <gtest/gtest.h>

#include <functional>

#include "runtime/memory_block.h"
#include "runtime/runtime_exception.h"
#include "runtime/yield_hook.h"

namespace korvane_test {
__attribute__((noinline)) void RaiseNilObject() { throw NilObjectException("nil"); }
}  // namespace korvane_test

TEST(RuntimeException, StackHoldsMangledFrames) {
    try {
        korvane_test::RaiseNilObject();
        FAIL();
    } catch (const RuntimeException& e) {
        EXPECT_STREQ(e.ClassName(), "NilObjectException");
        ASSERT_FALSE(e.Stack().empty());
        bool found = false;
        for (const auto& frame : e.Stack()) {
            if (frame == "_ZN12korvane_test14RaiseNilObjectEv") found = true;
        }
        EXPECT_TRUE(found) << e.Stack().front();
    }
}

TEST(RuntimeException, EveryClassDerivesDirectlyAndNamesItself) {
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[] { throw TypeMismatchException(); }, "TypeMismatchException"},
        {[] { throw IllegalCastException(); }, "IllegalCastException"},
        {[] { throw OutOfBoundsException(); }, "OutOfBoundsException"},
        {[] { throw StackOverflowException(); }, "StackOverflowException"},
        {[] { throw OutOfMemoryException(); }, "OutOfMemoryException"},
        {[] { throw InvalidParentException(); }, "InvalidParentException"},
        {[] { throw KeyNotFoundException(); }, "KeyNotFoundException"},
        {[] { throw NoOpenTransportException(); }, "NoOpenTransportException"},
        {[] { throw UnsupportedFormatException(); }, "UnsupportedFormatException"},
        {[] { throw EndException(); }, "EndException"},
    };
    for (const auto& [raise, name] : cases) {
        try {
            raise();
        } catch (const RuntimeException& e) {
            EXPECT_STREQ(e.ClassName(), name);
            EXPECT_FALSE(e.Stack().empty());
        }
    }
}

TEST(MemoryBlock, ReadsInsideOnly) {
    MemoryBlock m = MemoryBlock::FromBytes(std::string("a\0b\0\0\0", 6));
    EXPECT_EQ(m.CString(0), "a");
    EXPECT_EQ(m.WString(0), "ab");
    EXPECT_EQ(m.UInt16Value(0), 0x0061u);
    m.LittleEndian = false;
    EXPECT_EQ(m.UInt16Value(0), 0x6100u);
    EXPECT_THROW(m.UInt32Value(4), OutOfBoundsException);
    EXPECT_THROW(m.Byte(6), OutOfBoundsException);
    EXPECT_EQ(m.StringValue(4, 100), std::string("\0\0", 2));
}

namespace {
int yields = 0;
}

TEST(YieldHook, CallsTheInstalledHook) {
    YieldToOthers();  // the no-op
    const YieldHook previous = SetYieldHook([] { ++yields; });
    YieldToOthers();
    YieldToOthers();
    SetYieldHook(previous);
    YieldToOthers();
    EXPECT_EQ(yields, 2);
}
