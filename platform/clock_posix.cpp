/*
 * Supplies the real POSIX clock: ticks from the monotonic clock, sleeps through nanosleep, and
 * beeps through a replaceable function. SetClock and SetBeepFunction swap file-level pointers, and
 * null restores the defaults.
 */
#include "platform/clock.h"

#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace vornel {
namespace {

void TerminalBell() {
  if (isatty(STDERR_FILENO)) {
    const char bell = '\a';
    [[maybe_unused]] auto written = write(STDERR_FILENO, &bell, 1);
  }
}

BeepFunction beepFunction = TerminalBell;

class RealClock final : public Clock {
 public:
  // Cutting the 64-bit count to 32 bits gives the wrap the header promises, about every 49.7 days.
  std::uint32_t TickCount() override { return static_cast<std::uint32_t>(SteadyMs()); }

  void Sleep(unsigned milliseconds) override {
    timespec left{static_cast<time_t>(milliseconds / 1000),
                  static_cast<long>(milliseconds % 1000) * 1000000L};
    // nanosleep writes the unslept remainder back into left, so a signal resumes only what is left
    // instead of starting over.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
  }

  bool SleepOrWake(unsigned milliseconds, WakeSource& source) override {
    // The source does the blocking itself, so news ends the wait at once.
    return source.Wait(milliseconds);
  }

  void Beep() override { beepFunction(); }
};

RealClock realClock;
Clock* current = &realClock;

}  // namespace

std::int64_t SteadyMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

Clock& CurrentClock() { return *current; }
void SetClock(Clock* clock) { current = clock ? clock : &realClock; }
void SetBeepFunction(BeepFunction beep) { beepFunction = beep ? beep : TerminalBell; }

}  // namespace vornel
