#pragma once

// Keeps frame-sized buffers in the heap between frames. Without a GPU the scene is
// rasterised in software and every swap allocates and frees a buffer the size of the
// window; the allocator's defaults hand that memory back to the kernel after each
// frame and fault it in again on the next, which costs more than drawing the frame.
// Call once, before the first window is created.
void tuneHeapForRendering();
