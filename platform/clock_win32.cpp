/*
 * Supplies the real Windows clock: ticks from GetTickCount, sleeps through the system Sleep, and
 * beeps through a replaceable function. SleepOrWake is not overridden, so it sleeps the full time
 * and then looks.
 */
#include "platform/clock.h"

#include <windows.h>

namespace vornel {
namespace {

void MessageBeepDefault() { MessageBeep(MB_OK); }

BeepFunction beepFunction = MessageBeepDefault;

class RealClock final : public Clock {
 public:
  std::uint32_t TickCount() override { return GetTickCount(); }
  // The scope prefix calls the system function, not this member.
  void Sleep(unsigned milliseconds) override { ::Sleep(milliseconds); }
  void Beep() override { beepFunction(); }
};

RealClock realClock;
Clock* current = &realClock;

}  // namespace

std::int64_t SteadyMs() { return static_cast<std::int64_t>(GetTickCount64()); }

Clock& CurrentClock() { return *current; }
void SetClock(Clock* clock) { current = clock ? clock : &realClock; }
void SetBeepFunction(BeepFunction beep) { beepFunction = beep ? beep : MessageBeepDefault; }

}  // namespace vornel
