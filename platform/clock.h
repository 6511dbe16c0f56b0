#pragma once
// Time and the beep. Waits and retries go through here so that tests can
// replace them with a fake clock and a beep counter.

#include <cstdint>

namespace vornel {

// Something a sleep can end early for, such as a folder watch with news.
class WakeSource {
 public:
  virtual ~WakeSource() = default;
  // Blocks up to milliseconds (0: only looks); true when there is news.
  virtual bool Wait(unsigned milliseconds) = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start; wraps like a 32-bit tick counter.
  virtual std::uint32_t TickCount() = 0;
  virtual void Sleep(unsigned milliseconds) = 0;
  // Sleeps, but ends early when the source has news; true when it has.
  // A clock that only moves when asked lets the whole time pass, then looks.
  virtual bool SleepOrWake(unsigned milliseconds, WakeSource& source) {
    Sleep(milliseconds);
    return source.Wait(0);
  }
  // The default message beep.
  virtual void Beep() = 0;
};

// Milliseconds on the system's monotonic clock since an arbitrary start,
// without wrapping. Never replaced by a test's clock: limits on real waits
// (child processes, pipes) are measured with it.
std::int64_t SteadyMs();

// The clock the program uses; the real one unless a test installed another.
Clock& CurrentClock();
// Installs a clock (nullptr restores the real one). The caller keeps ownership.
void SetClock(Clock* clock);

// How the real clock beeps: the window installs its own beep; without one a
// terminal bell goes to standard error when that is a terminal.
using BeepFunction = void (*)();
void SetBeepFunction(BeepFunction beep);

inline std::uint32_t TickCount() { return CurrentClock().TickCount(); }
inline void SleepMs(unsigned milliseconds) { CurrentClock().Sleep(milliseconds); }
inline bool SleepMsOrWake(unsigned milliseconds, WakeSource& source) {
  return CurrentClock().SleepOrWake(milliseconds, source);
}
inline void Beep() { CurrentClock().Beep(); }

}  // namespace vornel
