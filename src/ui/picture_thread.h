// Paints the plate's pictures on a thread of its own, from snapshots the
// window takes after a step, so the step never waits for a picture (the
// shape of Qt's Mandelbrot example: a thread that sleeps until it is given
// work and hands back what it painted by a signal). Two painters take turns:
// one holds the picture on screen while the other paints the next.
#pragma once

#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "plate/picture_snapshot.h"

class PictureThread : public QThread {
  Q_OBJECT
 public:
  explicit PictureThread(QObject* parent = nullptr);
  ~PictureThread() override;  // stops the thread and waits for it

  // Where the next snapshot goes (TakePictureSnapshot's words): its room is
  // an earlier one's. Only while not Busy.
  std::vector<std::int32_t>& NextWords() { return input_; }
  // Starts painting what NextWords holds; false while the last picture is
  // still being painted or not yet handed back, or when no thread starts.
  bool Paint();
  // A picture is being painted, or painted and not yet handed back.
  bool Busy() const { return busy_; }
  // The picture the last Painted announced: it stays as it is until the
  // Paint after the next.
  const mp::Bitmap& Picture() const { return painters_[shown_].Picture(); }
  // Pictures painted so far and the time their painting took on this
  // thread: what the window's pictures cost beside its steps.
  std::int64_t PicturesPainted() const { return painted_.load(std::memory_order_relaxed); }
  double PaintingSeconds() const { return static_cast<double>(paintingNs_.load(std::memory_order_relaxed)) * 1e-9; }

 signals:
  // A picture is painted (ok), or the snapshot could not be (no memory, not
  // a whole snapshot): the window paints the plate itself then.
  void Painted(bool ok);

 protected:
  void run() override;

 private:
  void Done(int painter, bool ok);
  void HoldCore(bool hold);  // the core the painting keeps busy (thread_count.h)

  QMutex mutex_;
  QWaitCondition wake_;
  std::vector<std::int32_t> input_;  // the window's thread's
  std::vector<std::int32_t> words_;  // the snapshot to paint next, under mutex_
  bool queued_ = false, stopping_ = false;  // under mutex_
  bool busy_ = false;  // the window's thread only
  int next_ = 0, shown_ = 0;
  std::array<mp::PicturePainter, 2> painters_;
  std::atomic<std::int64_t> painted_{0}, paintingNs_{0};  // written by the thread alone
  std::atomic<bool> holding_{false};
};
