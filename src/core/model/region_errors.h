// Exceptions must not leave an OpenMP region (the runtime would terminate the
// program): each region's work runs under a guard that keeps the first one
// thrown, and the region's owner throws it again once the region has ended.
#pragma once

#include <exception>

namespace mp {

class RegionErrors {
 public:
  template <typename F>
  void Guard(F&& work) noexcept {
    try {
      work();
    } catch (...) {
#pragma omp critical(mp_region_errors)
      if (!first_) first_ = std::current_exception();
    }
  }
  void Rethrow() const {
    if (first_) std::rethrow_exception(first_);
  }

 private:
  std::exception_ptr first_;
};

}  // namespace mp
