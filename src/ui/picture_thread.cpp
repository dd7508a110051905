#include "picture_thread.h"

#include <QMetaObject>
#include <chrono>
#include <new>

#include "model/thread_count.h"

PictureThread::PictureThread(QObject* parent) : QThread(parent) {}

PictureThread::~PictureThread() {
  {
    const QMutexLocker lock(&mutex_);
    stopping_ = true;
    wake_.wakeOne();
  }
  wait();
  HoldCore(false);  // a snapshot given and never painted
}

void PictureThread::HoldCore(bool hold) {
  if (holding_.exchange(hold) != hold) hold ? mp::HoldCoreBeside() : mp::LetGoCoreBeside();
}

bool PictureThread::Paint() {
  if (busy_) return false;
  busy_ = true;
  // The passes leave this thread a core from now until the picture is painted.
  HoldCore(true);
  {
    const QMutexLocker lock(&mutex_);
    // The two snapshots' rooms take turns: none is given back to the system.
    input_.swap(words_);
    queued_ = true;
    wake_.wakeOne();
  }
  if (!isRunning()) {
    start();
    // The system may refuse a thread: the window then paints as before.
    if (!isRunning()) {
      busy_ = false;
      HoldCore(false);
      return false;
    }
  }
  return true;
}

void PictureThread::Done(int painter, bool ok) {
  busy_ = false;
  if (ok) shown_ = painter;
  emit Painted(ok);
}

void PictureThread::run() {
  // Its passes run here alone: the pool's threads stay the step's.
  mp::UseOneThread();
  std::vector<std::int32_t> words;
  for (;;) {
    {
      QMutexLocker lock(&mutex_);
      while (!queued_ && !stopping_) wake_.wait(&mutex_);
      if (stopping_) return;
      queued_ = false;
      words.swap(words_);
    }
    // The painter not on screen: the window shows the other one meanwhile.
    const int painter = next_;
    bool ok = false;
    const auto start = std::chrono::steady_clock::now();
    try {
      ok = painters_[static_cast<std::size_t>(painter)].Paint(words);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
    const auto took = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
    HoldCore(false);
    paintingNs_.fetch_add(took.count(), std::memory_order_relaxed);
    painted_.fetch_add(1, std::memory_order_relaxed);
    if (ok) next_ = 1 - painter;
    QMetaObject::invokeMethod(this, [this, painter, ok] { Done(painter, ok); }, Qt::QueuedConnection);
  }
}
