/*
 * Resident-helper services over Unix stream sockets and a whole-file lock. SocketAddress turns a
 * path into a socket address, going through /proc/self/fd when the path is too long;
 * ServiceConnection and ServiceListener both use it and exchange length-prefixed messages through
 * WriteAll and ReadAll. ExclusiveFileLock retries a whole-file write lock until a deadline,
 * DetachedProgram passes a plan with its own session to LaunchedChild, and ProcessStartTime reads
 * /proc so that two processes that held the same id in turn can be told apart.
 */
#include "platform/resident_service.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/descriptor_posix.h"
#include "platform/launcher_posix.h"
#include "platform/path_parts.h"
#include "platform/system_names_posix.h"
#include "platform/whole_file_lock_posix.h"

namespace vornel {
namespace {

// A socket's address holds a short path only. A longer one is reached
// through a descriptor of its folder, whose name in /proc is short.
class SocketAddress {
 public:
  // A path that fits sun_path with its null byte is used as is. Otherwise the folder is opened and
  // the name becomes, for example, /proc/self/fd/7/helper.sock. When the folder cannot be opened
  // or even that name is too long, valid_ stays false.
  explicit SocketAddress(const std::string& path) {
    std::string name = SystemName(path);
    if (name.size() >= sizeof(address_.sun_path)) {
      const std::string folder = SystemName(FolderPart(path));
      folder_ = Descriptor(open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      if (folder_.get() < 0) return;
      name = "/proc/self/fd/" + std::to_string(folder_.get()) + "/" + SystemName(NamePart(path));
      if (name.size() >= sizeof(address_.sun_path)) return;
    }
    address_.sun_family = AF_UNIX;
    std::memcpy(address_.sun_path, name.c_str(), name.size() + 1);
    valid_ = true;
  }
  bool Valid() const { return valid_; }
  const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&address_); }
  socklen_t Size() const { return sizeof(address_); }
  // The name as placed in the address, which is the /proc form for a long path; Listen's lstat,
  // unlink and chmod act through it.
  std::string Path() const { return address_.sun_path; }

 private:
  sockaddr_un address_{};
  // Keeps the folder open for as long as the address is used, since the /proc name points into it
  // only while this descriptor lives.
  Descriptor folder_;
  bool valid_ = false;
};

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // MSG_NOSIGNAL turns a send to a closed peer into an error return rather than SIGPIPE; an
    // interrupted send is retried.
    const ssize_t written = send(fd, data, size, MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool ReadAll(int fd, char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t got = recv(fd, data, size, 0);
    if (got < 0 && errno == EINTR) continue;
    // Zero means the peer closed before size bytes came, so a partial message counts as failure.
    if (got <= 0) return false;
    data += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

bool ResidentServicesAvailable() { return true; }

ServiceConnection::~ServiceConnection() { Close(); }

void ServiceConnection::Close() { CloseFd(fd_); }

bool ServiceConnection::Connect(const std::string& path) {
  // Any earlier connection is dropped first, so a failing call leaves none.
  Close();
  const SocketAddress address(path);
  if (!address.Valid()) return false;
  Descriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return false;
  int result;
  do {
    result = connect(fd.get(), address.Get(), address.Size());
  } while (result != 0 && errno == EINTR);
  if (result != 0) return false;
  // Only on success does the descriptor pass to the connection; on each failing return the
  // Descriptor closes it.
  fd_ = fd.release();
  return true;
}

// A message: its length as 8 bytes, then its bytes.
bool ServiceConnection::Send(const std::string& message) {
  if (fd_ < 0) return false;
  unsigned char header[8];
  const std::uint64_t size = message.size();
  // Little-endian: a 300-byte message gives header bytes 2C 01 00 00 00 00 00 00.
  for (int i = 0; i < 8; ++i) header[i] = static_cast<unsigned char>(size >> (8 * i));
  return WriteAll(fd_, reinterpret_cast<const char*>(header), sizeof header) &&
         WriteAll(fd_, message.data(), message.size());
}

bool ServiceConnection::Receive(std::string& message) {
  message.clear();
  if (fd_ < 0) return false;
  unsigned char header[8];
  if (!ReadAll(fd_, reinterpret_cast<char*>(header), sizeof header)) return false;
  std::uint64_t size = 0;
  for (int i = 0; i < 8; ++i) size |= static_cast<std::uint64_t>(header[i]) << (8 * i);
  if (size > (std::uint64_t{1} << 32)) return false;  // no message of ours is that large
  message.resize(static_cast<std::size_t>(size));
  return ReadAll(fd_, message.data(), message.size());
}

bool ServiceConnection::OtherSideGone() const {
  if (fd_ < 0) return true;
  // POLLRDHUP reports the peer's shutdown even while unread data waits, and a zero timeout keeps
  // this from blocking.
  pollfd watched{fd_, POLLRDHUP, 0};
  return poll(&watched, 1, 0) > 0 && (watched.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

ServiceListener::~ServiceListener() { CloseFd(fd_); }

bool ServiceListener::Listen(const std::string& path, std::string& error) {
  CloseFd(fd_);
  const SocketAddress address(path);
  if (!address.Valid()) {
    error = "cannot reach the folder of \"" + path + "\"";
    return false;
  }
  // Only a socket is replaced: a file of another kind there is not ours.
  struct stat status {};
  if (lstat(address.Path().c_str(), &status) == 0) {
    if (!S_ISSOCK(status.st_mode)) {
      error = "\"" + path + "\" is there and is no socket";
      return false;
    }
    // The stale socket file is removed so that bind can create a new one at the same name.
    unlink(address.Path().c_str());
  }
  Descriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  // chmod to 0600 leaves the socket to its owner alone; the backlog of 16 bounds the clients
  // waiting for Accept.
  if (fd.get() < 0 || bind(fd.get(), address.Get(), address.Size()) != 0 || chmod(address.Path().c_str(), 0600) != 0 ||
      listen(fd.get(), 16) != 0) {
    error = "cannot listen at \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  fd_ = fd.release();
  return true;
}

bool ServiceListener::Accept(ServiceConnection& connection, unsigned timeoutMs) {
  if (fd_ < 0) return false;
  pollfd waiting{fd_, POLLIN, 0};
  // Both a timeout (0) and an error or interrupting signal (-1) report that no client came.
  if (poll(&waiting, 1, static_cast<int>(timeoutMs)) <= 0) return false;
  const int fd = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return false;
  // The connection's old descriptor is closed only once a new one is in hand.
  connection.Close();
  connection.fd_ = fd;
  return true;
}

ExclusiveFileLock::~ExclusiveFileLock() { CloseFd(fd_); }

bool ExclusiveFileLock::Take(const std::string& path, unsigned waitMs) {
  CloseFd(fd_);
  // O_NOFOLLOW makes the open fail on a symbolic link; the mode 0600 applies only when the file is
  // created.
  Descriptor fd(open(SystemName(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (fd.get() < 0) return false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  // Retried every 10 ms; with waitMs 0 a single try is made, and then the deadline check returns
  // false.
  while (!TryLockWholeFile(fd.get(), F_WRLCK)) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The descriptor is kept for the object's life; the lock is held through it.
  fd_ = fd.release();
  return true;
}

struct DetachedProgram::Child {
  LaunchedChild launched;
};

DetachedProgram::DetachedProgram() = default;
DetachedProgram::~DetachedProgram() = default;

bool DetachedProgram::Start(const std::vector<std::string>& argv, const std::string& folder, std::string& error) {
  // Each Start replaces the record of any earlier child.
  child_ = std::make_unique<Child>();
  LaunchPlan plan;
  plan.argv = argv;
  plan.environment = EnvironmentWith({});
  plan.directory = folder;
  plan.ownSession = true;
  return child_->launched.Start(plan, error);
}

// A zero wait answers at once: TimedOut means it still runs, while any other result, or no Start
// yet, counts as ended.
bool DetachedProgram::Running() { return child_ && child_->launched.WaitFor(0) == WaitResult::TimedOut; }

// Field 22 of /proc/PID/stat, after the command's name in parentheses
// (which may itself hold blanks and parentheses).
std::uint64_t ProcessStartTime(int pid) {
  if (pid <= 0) return 0;
  // A process that does not exist gives an unopened stream and empty text, which the rfind test
  // turns into 0.
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::stringstream content;
  content << file.rdbuf();
  const std::string stat = content.str();
  const std::size_t nameEnd = stat.rfind(')');
  if (nameEnd == std::string::npos) return 0;
  // The text after ')' starts with a blank and then field 3.
  std::istringstream fields(stat.substr(nameEnd + 1));
  std::string field;
  // Fields 3 (state) to 21, then the start time.
  for (int i = 3; i <= 21; ++i) fields >> field;
  std::uint64_t start = 0;
  // When the fields run out, the extraction fails and start keeps its 0.
  fields >> start;
  // A zombie has ended: it runs no more.
  if (stat.size() > nameEnd + 2 && stat[nameEnd + 2] == 'Z') return 0;
  return start;
}

}  // namespace vornel
