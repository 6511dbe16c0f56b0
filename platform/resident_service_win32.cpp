/*
 * Gives the Windows build every entry point of the resident-service interface with fixed answers.
 * Connections, listeners, file locks and detached programs report failure or absence, and nothing
 * is opened or started.
 */
#include "platform/resident_service.h"

// No resident helpers on Windows yet: every call fails, and the callers do
// the work in their own process.

namespace vornel {

bool ResidentServicesAvailable() { return false; }

ServiceConnection::~ServiceConnection() = default;
bool ServiceConnection::Connect(const std::string&) { return false; }
bool ServiceConnection::Send(const std::string&) { return false; }
bool ServiceConnection::Receive(std::string&) { return false; }
// A connection that never opens reads as one whose other side has already gone.
bool ServiceConnection::OtherSideGone() const { return true; }
void ServiceConnection::Close() {}

ServiceListener::~ServiceListener() = default;
// Only Listen and Start fill error; the other calls return a bare false.
bool ServiceListener::Listen(const std::string&, std::string& error) {
  error = "resident helpers are not available on this system";
  return false;
}
bool ServiceListener::Accept(ServiceConnection&, unsigned) { return false; }

ExclusiveFileLock::~ExclusiveFileLock() = default;
bool ExclusiveFileLock::Take(const std::string&, unsigned) { return false; }

struct DetachedProgram::Child {};
DetachedProgram::DetachedProgram() = default;
DetachedProgram::~DetachedProgram() = default;
bool DetachedProgram::Start(const std::vector<std::string>&, const std::string&, std::string& error) {
  error = "resident helpers are not available on this system";
  return false;
}
bool DetachedProgram::Running() { return false; }

// Zero for any process id.
std::uint64_t ProcessStartTime(int) { return 0; }

}  // namespace vornel
