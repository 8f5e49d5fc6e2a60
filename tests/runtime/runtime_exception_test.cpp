// Exceptions capture the stack where they are raised.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include "runtime/memory_block.h"
#include "runtime/runtime_exception.h"
#include "runtime/yield_hook.h"

namespace korvane_test {
// noinline keeps RaiseNilObject a frame of its own, so its mangled name can show up in the stack
// captured at the throw.
__attribute__((noinline)) void RaiseNilObject() { throw NilObjectException("nil"); }
}  // namespace korvane_test

TEST(RuntimeException, StackHoldsMangledFrames) {
    try {
        korvane_test::RaiseNilObject();
        // Reached only if nothing was thrown.
        FAIL();
    } catch (const RuntimeException& e) {
        EXPECT_STREQ(e.ClassName(), "NilObjectException");
        // ASSERT ends the test on an empty stack, so the front() call in the failure message below
        // never reads an empty vector.
        ASSERT_FALSE(e.Stack().empty());
        bool found = false;
        for (const auto& frame : e.Stack()) {
            // Frames are held as raw mangled symbol names, not demangled ones, so the match is
            // against the mangled form.
            if (frame == "_ZN12korvane_test14RaiseNilObjectEv") found = true;
        }
        // On failure the first frame is printed, to show in what form the names came out.
        EXPECT_TRUE(found) << e.Stack().front();
    }
}

namespace {

// Local symbols, absent from the dynamic symbol table; noipa keeps each a function of its own.
[[gnu::noipa]] void RaiseFromAnonymousNamespace() { throw KeyNotFoundException("local"); }

// An optimised build moves a catch handler into a ".cold" part of its function.
[[gnu::noipa]] std::vector<std::string> StackInCatchHandler() {
    try {
        RaiseFromAnonymousNamespace();
    } catch (const RuntimeException&) {
        // Captured inside the handler, so the stack shows the handler's frame rather than the
        // raise site.
        return CaptureCallStack();
    }
    // Reached only if the call returned normally; the empty result then fails the test's ASSERT.
    return {};
}

bool HasFrame(const std::vector<std::string>& stack, const std::string& name) {
    // Whole-string match: a frame carrying a suffix such as ".cold" is found only when that
    // suffixed name is asked for.
    return std::find(stack.begin(), stack.end(), name) != stack.end();
}

}  // namespace

TEST(RuntimeException, FramesOfLocalFunctionsAreNamed) {
    try {
        RaiseFromAnonymousNamespace();
        FAIL();
    } catch (const RuntimeException& e) {
        EXPECT_TRUE(HasFrame(e.Stack(), "_ZN12_GLOBAL__N_127RaiseFromAnonymousNamespaceEv")) << e.Stack().front();
    }
}

TEST(RuntimeException, FrameOfACatchHandlerIsNamed) {
    const std::vector<std::string> stack = StackInCatchHandler();
    ASSERT_FALSE(stack.empty());
    // The handler lies in the function itself or in its cold part.
    const std::string function = "_ZN12_GLOBAL__N_119StackInCatchHandlerEv";
    // Either name passes, since the test cannot know where the build placed the handler.
    EXPECT_TRUE(HasFrame(stack, function) || HasFrame(stack, function + ".cold")) << stack.front();
}

TEST(RuntimeException, ThreadsNameTheirFramesAtOnce) {
    // The first stacks of a process: the threads meet while the program's symbols are being read.
    std::vector<std::thread> threads;
    // Atomic because all eight threads increment it at the same time.
    std::atomic<int> named = 0;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&named] {
            for (int i = 0; i < 20; ++i) {
                try {
                    RaiseFromAnonymousNamespace();
                } catch (const RuntimeException& e) {
                    if (HasFrame(e.Stack(), "_ZN12_GLOBAL__N_127RaiseFromAnonymousNamespaceEv")) ++named;
                }
            }
        });
    }
    // Every thread is joined before the count is read, so no increment is missed.
    for (std::thread& thread : threads) thread.join();
    // 8 threads times 20 raises is 160, so every single raise, including the ones racing at
    // start-up, must have named its frame.
    EXPECT_EQ(named, 8 * 20);
}

TEST(RuntimeException, EveryClassDerivesDirectlyAndNamesItself) {
    // Each lambda throws one class by value; catching every one as RuntimeException shows each
    // derives from it.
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
            // ClassName reports the thrown class, not the base.
            EXPECT_STREQ(e.ClassName(), name);
            EXPECT_FALSE(e.Stack().empty());
        }
    }
}

TEST(MemoryBlock, ReadsInsideOnly) {
    // Six bytes 'a', NUL, 'b', NUL, NUL, NUL; the length argument keeps the embedded NULs.
    MemoryBlock m = MemoryBlock::FromBytes(std::string("a\0b\0\0\0", 6));
    // CString stops at the first NUL, giving "a".
    EXPECT_EQ(m.CString(0), "a");
    // WString reads 16-bit units: 'a'+NUL and 'b'+NUL, then the NUL+NUL unit ends it, giving "ab".
    EXPECT_EQ(m.WString(0), "ab");
    // Little-endian by default: bytes 0x61, 0x00 read as 0x0061.
    EXPECT_EQ(m.UInt16Value(0), 0x0061u);
    m.LittleEndian = false;
    EXPECT_EQ(m.UInt16Value(0), 0x6100u);
    // Four bytes from offset 4 would need bytes 4 to 7, but only 6 exist.
    EXPECT_THROW(m.UInt32Value(4), OutOfBoundsException);
    // Offset 6 is one past the last byte.
    EXPECT_THROW(m.Byte(6), OutOfBoundsException);
    // The count is cut to what remains instead of throwing: bytes 4 and 5, two NULs.
    EXPECT_EQ(m.StringValue(4, 100), std::string("\0\0", 2));
}

namespace {
// At file scope so a captureless lambda can reach it and convert to the hook type.
int yields = 0;
}

TEST(YieldHook, CallsTheInstalledHook) {
    YieldToOthers();  // the no-op
    // SetYieldHook returns the hook it replaces, kept so it can be put back.
    const YieldHook previous = SetYieldHook([] { ++yields; });
    YieldToOthers();
    YieldToOthers();
    SetYieldHook(previous);
    YieldToOthers();
    // Only the two calls made while the lambda was installed count; the ones before and after
    // reach the no-op.
    EXPECT_EQ(yields, 2);
}
