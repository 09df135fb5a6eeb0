#include "app/heaptuning.h"

#include <cstdlib>  // defines __GLIBC__ on glibc systems

// The tuning is for glibc's allocator; sanitized builds bring an allocator of their own.
#if defined(__GLIBC__) && !defined(VARNOQUE_SANITIZED)
#include <malloc.h>

namespace {
constexpr int kMB = 1 << 20;
}  // namespace

void PrepareHeap() {
  // Worker threads allocate from the same heap. Blocks of 1 MB or more are mapped apart and go
  // back to the system when freed: the large temporary blocks of a comparison (ids handed to the
  // alignment, its working rows) leave no holes that stay resident. Up to 320 MB freed at the
  // heap's top is kept rather than given back and faulted in again.
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_MMAP_THRESHOLD, 1 * kMB);
  mallopt(M_TRIM_THRESHOLD, 320 * kMB);
}

#else

void PrepareHeap() {}

#endif
