// Timer over QTimer; an exception from an action goes to the unhandled-exception handler.
#include "framework/timer.h"

#include "framework/unhandled_exception.h"

namespace {
// Counts every timer whose mode is not off, across the whole program.
int armedTimers = 0;
}

Timer::Timer(QObject* parent) : QObject(parent) {
    // PreciseTimer asks Qt for millisecond accuracy rather than coarse timing.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { Fire(); });
}

Timer::~Timer() {
    if (mode_ != ModeOff) --armedTimers;
}

int Timer::ArmedCount() { return armedTimers; }

void Timer::SetPeriod(int ms) {
    // Negative periods become 0; an armed timer restarts with the new period at once.
    period_ = ms < 0 ? 0 : ms;
    if (mode_ != ModeOff) Arm();
}

void Timer::SetMode(int mode) {
    // Any value other than single or multiple is treated as off; the armed count changes only when
    // the mode moves between off and armed.
    if (mode != ModeSingle && mode != ModeMultiple) mode = ModeOff;
    if (mode == mode_) return;
    if (mode_ == ModeOff) ++armedTimers;
    if (mode == ModeOff) --armedTimers;
    mode_ = mode;
    if (mode_ == ModeOff) {
        timer_.stop();
    } else {
        Arm();
    }
}

void Timer::Reset() {
    if (mode_ != ModeOff) Arm();
}

void Timer::Arm() {
    // Single mode fires once; multiple repeats every period.
    timer_.setSingleShot(mode_ == ModeSingle);
    timer_.start(period_);
}

void Timer::Fire() {
    // A single timer is switched off before its action, so the action can arm it again and
    // ArmedCount no longer includes it.
    if (mode_ == ModeSingle) SetMode(ModeOff);
    try {
        Event_Action();
    } catch (...) {
        HandleUnhandledException(std::current_exception());
    }
}

void Timer::Event_Action() {
    if (Action) Action();
}
