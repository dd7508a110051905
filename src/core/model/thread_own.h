// Scratch of each thread's own, kept between passes. Not a thread_local with
// a destructor: glibc registers such a destructor on the thread's first use
// and ends the process when that registration finds no memory, while a step
// that runs out of memory must fail with std::bad_alloc like any other
// allocation. Here the object is made with new, and a pthread key (whose slot
// needs no allocation) destroys it when the thread ends.
#pragma once

#include <pthread.h>

#include <memory>
#include <new>

namespace mp {

// This thread's T, made on its first call here.
template <typename T>
T& ThreadOwn() {
  static const pthread_key_t key = [] {
    pthread_key_t k;
    if (pthread_key_create(&k, [](void* own) { delete static_cast<T*>(own); }) != 0) throw std::bad_alloc();
    return k;
  }();
  thread_local T* own = nullptr;  // a plain pointer: nothing to register
  if (!own) {
    auto made = std::make_unique<T>();
    if (pthread_setspecific(key, made.get()) != 0) throw std::bad_alloc();
    own = made.release();
  }
  return *own;
}

}  // namespace mp
