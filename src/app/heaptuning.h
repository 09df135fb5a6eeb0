#pragma once
// Comparing large files allocates and frees tens of MB at once, and on Linux every fresh page costs
// a page fault. PrepareHeap, called first thing in main, tunes the allocator so that worker
// threads share one heap, large blocks leave no resident holes when freed, and small freed memory
// is kept for the next comparison. No huge pages: where memory is fragmented the kernel stops to
// assemble them, which made the first comparison slower, not faster.

void PrepareHeap();
