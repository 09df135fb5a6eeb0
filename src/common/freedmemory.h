#pragma once
// Gives the pages of freed blocks back to the system. The allocator keeps freed memory for later
// (see the program's heap tuning), but a comparison let go of leaves holes in the middle of the
// heap that the next one's blocks rarely fit exactly: kept, the process would grow with every
// comparison. The top of the heap stays, up to keptTop bytes, for the next comparison to take
// without fresh page faults.

#include <cstddef>
#include <cstdlib>  // defines __GLIBC__ on glibc systems

#if defined(__GLIBC__) && !defined(VARNOQUE_SANITIZED)
#include <malloc.h>
#endif

inline void ReturnFreedMemory(std::size_t keptTop = std::size_t(256) << 20) {
#if defined(__GLIBC__) && !defined(VARNOQUE_SANITIZED)
  ::malloc_trim(keptTop);
#else
  (void)keptTop;
#endif
}
