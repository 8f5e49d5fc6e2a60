// The framework's Timer: a period in milliseconds and a mode (off, single, multiple) over QTimer.
#pragma once

#include <functional>

#include <QObject>
#include <QTimer>

class Timer : public QObject {
public:
    static constexpr int ModeOff = 0;
    static constexpr int ModeSingle = 1;
    static constexpr int ModeMultiple = 2;

    explicit Timer(QObject* parent = nullptr);
    ~Timer() override;

    int Period() const { return period_; }
    // A new period restarts an armed timer's countdown.
    void SetPeriod(int ms);
    int Mode() const { return mode_; }
    // Single or multiple arms the timer from now (unless it already runs in that mode); off stops it.
    void SetMode(int mode);
    // Restarts an armed timer's countdown from the full period; a timer that is off stays off.
    void Reset();

    // The Action event's body when no subclass overrides Event_Action.
    std::function<void()> Action;

    // How many timers are armed in the whole program.
    static int ArmedCount();

protected:
    virtual void Event_Action();

private:
    void Fire();
    void Arm();

    QTimer timer_;
    int period_ = 1000;
    int mode_ = ModeOff;
};
