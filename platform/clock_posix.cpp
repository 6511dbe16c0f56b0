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
  std::uint32_t TickCount() override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                    static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
  }

  void Sleep(unsigned milliseconds) override {
    timespec left{static_cast<time_t>(milliseconds / 1000),
                  static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
  }

  bool SleepOrWake(unsigned milliseconds, WakeSource& source) override {
    return source.Wait(milliseconds);
  }

  void Beep() override { beepFunction(); }
};

RealClock realClock;
Clock* current = &realClock;

}  // namespace

Clock& CurrentClock() { return *current; }
void SetClock(Clock* clock) { current = clock ? clock : &realClock; }
void SetBeepFunction(BeepFunction beep) { beepFunction = beep ? beep : TerminalBell; }

}  // namespace vornel
