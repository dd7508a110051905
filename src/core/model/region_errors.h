// Exceptions must not leave a helper thread (nothing there would catch them):
// each chunk of a pass runs under a guard that keeps the first one thrown,
// and the pass's owner throws it again once every chunk is done.
#pragma once

#include <exception>
#include <mutex>

namespace mp {

class RegionErrors {
 public:
  template <typename F>
  void Guard(F&& work) noexcept {
    try {
      work();
    } catch (...) {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (!first_) first_ = std::current_exception();
    }
  }
  void Rethrow() const {
    if (first_) std::rethrow_exception(first_);
  }

 private:
  std::mutex mutex_;
  std::exception_ptr first_;
};

}  // namespace mp
