#pragma once
// A file descriptor owned by one object; shared by the POSIX implementation
// files of the platform layer only.

#include <unistd.h>

namespace vornel {

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  // Gives the descriptor up without closing it.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  // Closes now and reports the result: some file systems report a failed
  // write only there.
  bool Close() { return close(release()) == 0; }

 private:
  int fd_;
};

}  // namespace vornel
