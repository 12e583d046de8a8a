#include "common/process_heap_tuning.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void tuneProcessHeap()
{
#if defined(__GLIBC__)
    // Blocks below 32 MiB (a 4K frame) come from the heap rather than their own
    // mapping, and up to 64 MiB of free heap top stays mapped for the next use.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}
