#pragma once

// Keeps large buffers in the heap between uses. Without a GPU the scene is rasterised
// in software and every swap allocates and frees a buffer the size of the window; a
// task's output flood is handed over in pieces of a few megabytes that are freed and
// made again. The allocator's defaults hand such memory back to the kernel on each
// free and fault it in again on the next use, which costs more than the work done in
// it. Call once, at the start of the process, before the first window is created.
void tuneProcessHeap();
