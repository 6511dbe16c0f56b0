#pragma once
// COM interfaces and the thread's COM apartment owned by one object; shared
// by the Win32 code that talks to the system through COM.

#include <objbase.h>

namespace vornel {

// A COM interface released when it goes out of scope.
template <typename Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() {
    if (pointer_) pointer_->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  Interface* operator->() const { return pointer_; }
  Interface* get() const { return pointer_; }
  Interface** out() { return &pointer_; }

 private:
  Interface* pointer_ = nullptr;
};

// COM for this thread while it lives, in the apartment model given; left
// alone when the thread had it already.
class ComScope {
 public:
  explicit ComScope(DWORD model) : initialised_(SUCCEEDED(CoInitializeEx(nullptr, model))) {}
  ~ComScope() {
    if (initialised_) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool initialised_;
};

}  // namespace vornel
