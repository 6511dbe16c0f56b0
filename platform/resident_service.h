#pragma once
// What a resident helper process needs from the system: a local stream
// socket in a private folder that clients connect to, a lock that lets only
// one client at a time start the helper, a start that leaves the caller's
// session, and a way to tell that a given process still runs.
//
// Linux has all of it (a Unix socket). Elsewhere ResidentServicesAvailable()
// is false and every call fails, so callers do the work themselves.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vornel {

bool ResidentServicesAvailable();

// One connection between a client and the helper. Messages are framed, so
// each Receive returns one whole Send of the other side.
class ServiceConnection {
 public:
  ServiceConnection() = default;
  ~ServiceConnection();
  ServiceConnection(const ServiceConnection&) = delete;
  ServiceConnection& operator=(const ServiceConnection&) = delete;

  // Connects to the socket at path; false when nothing listens there.
  bool Connect(const std::string& path);
  bool Send(const std::string& message);
  // Waits for one whole message (as long as it takes); false when the other
  // side closed the connection or went away.
  bool Receive(std::string& message);
  // True once the other side has closed the connection or gone away (safe
  // to ask from another thread while this one waits or works).
  bool OtherSideGone() const;
  void Close();

 private:
  friend class ServiceListener;
  int fd_ = -1;
};

class ServiceListener {
 public:
  ServiceListener() = default;
  ~ServiceListener();
  ServiceListener(const ServiceListener&) = delete;
  ServiceListener& operator=(const ServiceListener&) = delete;

  // Listens at path (for this account alone), replacing a socket file that a
  // helper which is gone left behind. The caller makes sure no other helper
  // listens there.
  bool Listen(const std::string& path, std::string& error);
  // Waits up to timeoutMs for a client; false when none came.
  bool Accept(ServiceConnection& connection, unsigned timeoutMs);

 private:
  int fd_ = -1;
};

// An exclusive lock on a file (created for this account alone when
// missing), held while the object lives.
class ExclusiveFileLock {
 public:
  ExclusiveFileLock() = default;
  ~ExclusiveFileLock();
  ExclusiveFileLock(const ExclusiveFileLock&) = delete;
  ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;

  // Takes the lock, waiting up to waitMs while another process holds it.
  bool Take(const std::string& path, unsigned waitMs);

 private:
  int fd_ = -1;
};

// Starts argv[0] (a path) with the arguments in a session of its own, in
// folder, with standard input and output on the null device; it is not
// waited for and outlives the caller.
class DetachedProgram {
 public:
  DetachedProgram();
  ~DetachedProgram();
  DetachedProgram(const DetachedProgram&) = delete;
  DetachedProgram& operator=(const DetachedProgram&) = delete;

  bool Start(const std::vector<std::string>& argv, const std::string& folder, std::string& error);
  // True until the started program has ended.
  bool Running();

 private:
  struct Child;
  std::unique_ptr<Child> child_;
};

// When the process with this id started (a number that differs between two
// processes that had the same id in turn); 0 when there is no such process.
std::uint64_t ProcessStartTime(int pid);

}  // namespace vornel
