#include "workspace/recompute.h"

void TRecomputeChannel::Post(const std::function<void()>& completion) {
  QMutexLocker lock(&FLock);
  if (FTarget) QMetaObject::invokeMethod(FTarget, completion, Qt::QueuedConnection);
}

void TRecomputeChannel::Close() {
  QMutexLocker lock(&FLock);
  FTarget = nullptr;
}
