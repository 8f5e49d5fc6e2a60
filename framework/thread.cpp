// Cooperative threads over POSIX ucontext, with AddressSanitizer told of every stack switch.
#include "framework/thread.h"

#include <cstdio>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "framework/unhandled_exception.h"
#include "runtime/yield_hook.h"

#if defined(__SANITIZE_ADDRESS__)
// Set under GCC's sanitizer macro or Clang's feature test; without it the switch helpers below do
// nothing.
#define KORVANE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVANE_ASAN 1
#endif
#endif

#ifdef KORVANE_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

// A thread runs at most this long between two yields that give way.
constexpr qint64 kTimeSliceMs = 10;

// Shared scheduler state: the fiber now running (null on the main stack), the thread handed to
// Entry on its first switch, and the main stack's saved context.
Thread* currentThread = nullptr;
int runningThreads = 0;
Thread* startingThread = nullptr;
ucontext_t mainContext;
// The main stack's extent, as the sanitizer reported it on the last switch away from it.
const void* mainStackBottom = nullptr;
std::size_t mainStackSize = 0;

QElapsedTimer& Clock() {
    // Starts on first use; only differences between its readings are used, for time slices.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock;
}

void StartSwitch([[maybe_unused]] void** fakeStackSave, [[maybe_unused]] const void* bottom,
                 [[maybe_unused]] std::size_t size) {
#ifdef KORVANE_ASAN
    __sanitizer_start_switch_fiber(fakeStackSave, bottom, size);
#endif
}

void FinishSwitch([[maybe_unused]] void* fakeStackSave, [[maybe_unused]] const void** bottomOld,
                  [[maybe_unused]] std::size_t* sizeOld) {
#ifdef KORVANE_ASAN
    __sanitizer_finish_switch_fiber(fakeStackSave, bottomOld, sizeOld);
#endif
}

}  // namespace

// The mapping holds one guard page followed by the stack; stack and stackSize describe only the
// usable part above the guard.
struct Thread::Fiber {
    ucontext_t context{};
    void* mapping = nullptr;
    std::size_t mappingSize = 0;
    void* stack = nullptr;
    std::size_t stackSize = 0;
    bool started = false;
    bool finished = false;
};

Thread::Thread(QObject* parent) : QObject(parent) {}

// A thread destroyed from inside its own fiber keeps its stack, because that stack is the one
// still executing.
Thread::~Thread() {
    if (IsRunning()) --runningThreads;
    if (fiber_ != nullptr && currentThread != this) ReleaseStack();
}

Thread* Thread::Current() { return currentThread; }

int Thread::RunningCount() { return runningThreads; }

void Thread::InstallYieldHook() { SetYieldHook(&Thread::YieldCurrent); }

void Thread::Run() {
    if (IsRunning()) return;
    InstallYieldHook();
    auto fiber = std::make_unique<Fiber>();
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // A StackSize under 1 MiB gives 4 MiB; the size is then rounded up to whole pages, so
    // 1,500,000 bytes with 4096-byte pages becomes 1,503,232.
    std::size_t size = StackSize >= kMinimumStackSize ? StackSize : kDefaultStackSize;
    size = (size + page - 1) / page * page;
    fiber->mappingSize = size + page;
    fiber->mapping = ::mmap(nullptr, fiber->mappingSize, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    // Failure throws before fiber_, state_ or the running count change, so the thread stays not
    // running.
    if (fiber->mapping == MAP_FAILED) throw std::bad_alloc();
    // The guard page sits below the stack, which grows downwards into it.
    ::mprotect(fiber->mapping, page, PROT_NONE);
    fiber->stack = static_cast<char*>(fiber->mapping) + page;
    fiber->stackSize = size;
    ::getcontext(&fiber->context);
    fiber->context.uc_stack.ss_sp = fiber->stack;
    fiber->context.uc_stack.ss_size = fiber->stackSize;
    fiber->context.uc_link = nullptr;
    ::makecontext(&fiber->context, &Thread::Entry, 0);
    fiber_ = std::move(fiber);
    state_ = ThreadState::Running;
    ++runningThreads;
    // The first switch happens from a timer on the main loop, never from inside Run.
    ScheduleResume(0);
}

void Thread::Entry() {
    Thread* self = startingThread;
    startingThread = nullptr;
    // Records the main stack's extent, which every later switch back to it needs.
    FinishSwitch(nullptr, &mainStackBottom, &mainStackSize);
    self->Body();
    // The stack cannot be freed while it is in use; the flag tells SwitchIn to release it after
    // control is back on the main stack.
    self->fiber_->finished = true;
    // Null save slot: this fiber's fake stack goes away with it.
    StartSwitch(nullptr, mainStackBottom, mainStackSize);
    ::setcontext(&mainContext);
}

void Thread::Body() {
    try {
        Event_Run();
    } catch (...) {
        HandleUnhandledException(std::current_exception());
    }
}

void Thread::Event_Run() {
    if (RunHandler) RunHandler(*this);
}

void Thread::ScheduleResume(int delayMs) {
    // At most one resume timer is pending per thread; further requests are dropped until it fires.
    if (resumePending_) return;
    resumePending_ = true;
    QTimer::singleShot(delayMs, this, [this] {
        resumePending_ = false;
        // A resume that fires while a fiber holds the CPU is put off to a later turn of the loop.
        if (currentThread != nullptr) {
            // Only the main stack switches into a thread.
            ScheduleResume(0);
            return;
        }
        SwitchIn();
    });
}

void Thread::SwitchIn() {
    // A finished or released fiber is not entered again.
    if (fiber_ == nullptr || fiber_->finished) return;
    Fiber* fiber = fiber_.get();
    currentThread = this;
    // The time slice that YieldCurrent measures starts at each switch in.
    sliceStart_ = Clock().elapsed();
    void* fakeStack = nullptr;
    StartSwitch(&fakeStack, fiber->stack, fiber->stackSize);
    if (!fiber->started) {
        // Entry takes no arguments: the first entry finds its thread here.
        fiber->started = true;
        startingThread = this;
    }
    ::swapcontext(&mainContext, &fiber->context);
    // Reached when the fiber yields, sleeps, waits or ends.
    FinishSwitch(fakeStack, nullptr, nullptr);
    startingThread = nullptr;
    currentThread = nullptr;
    // Once the run routine has returned, the stack is unmapped here on the main stack, and the
    // thread stops counting as running.
    if (fiber->finished) {
        ReleaseStack();
        state_ = ThreadState::NotRunning;
        --runningThreads;
    }
}

void Thread::SwitchOut() {
    void* fakeStack = nullptr;
    // Passes the main stack's recorded extent to the sanitizer, and refreshes it when this fiber
    // is resumed.
    StartSwitch(&fakeStack, mainStackBottom, mainStackSize);
    ::swapcontext(&fiber_->context, &mainContext);
    FinishSwitch(fakeStack, &mainStackBottom, &mainStackSize);
    // A resumed thread gets a full new slice.
    sliceStart_ = Clock().elapsed();
}

void Thread::ReleaseStack() {
    if (fiber_ == nullptr) return;
#ifdef KORVANE_ASAN
    // Frames that never returned leave poisoned shadow behind.
    __asan_unpoison_memory_region(fiber_->stack, fiber_->stackSize);
#endif
    ::munmap(fiber_->mapping, fiber_->mappingSize);
    fiber_.reset();
}

void Thread::SleepCurrent(int ms) {
    // Negative durations are treated as zero.
    if (ms < 0) ms = 0;
    if (Thread* thread = currentThread) {
        // The resume timer, with ms as its delay, brings the thread back; SwitchOut returns only
        // when it has fired.
        thread->state_ = ThreadState::Sleeping;
        thread->ScheduleResume(ms);
        thread->SwitchOut();
        thread->state_ = ThreadState::Running;
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    // Timers and thread resumes run during this loop, but user input is held back until it ends.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void Thread::YieldCurrent() {
    Thread* thread = currentThread;
    if (thread == nullptr) return;
    // With a 10 ms slice, a thread switched in at 100 ms returns here at 105 and gives way at 110.
    if (Clock().elapsed() - thread->sliceStart_ < kTimeSliceMs) return;
    thread->ScheduleResume(0);
    thread->SwitchOut();
}

// Remembers the thread that created the waiter; Wait replaces it with the thread that actually
// waits.
Waiter::Waiter() : thread_(Thread::Current()) {}

Waiter::~Waiter() = default;

void Waiter::Wake() {
    if (woken_) return;
    woken_ = true;
    // A main-stack wait ends by quitting its loop; a thread is resumed only once it is suspended
    // in Wait, and earlier it finds woken_ set and does not suspend.
    if (loop_ != nullptr) {
        loop_->quit();
    } else if (thread_ != nullptr && thread_->state_ == Thread::ThreadState::Waiting) {
        thread_->ScheduleResume(0);
    }
}

void Waiter::Wait() {
    if (woken_) return;
    if (Thread* thread = Thread::Current()) {
        thread_ = thread;
        // A thread resumed before Wake sets woken_ suspends again.
        while (!woken_) {
            thread->state_ = Thread::ThreadState::Waiting;
            thread->SwitchOut();
        }
        thread->state_ = Thread::ThreadState::Running;
        return;
    }
    QEventLoop loop;
    // Stored so that Wake, coming from an event handled by this loop, can quit it.
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
}
