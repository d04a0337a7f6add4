#pragma once

// The game draws with the raster engine alone. On Wayland Qt would still load
// EGL, the GPU driver and its compiler for its client buffers; this keeps them
// out, unless the user chose a client buffer integration. Call it before the
// application object exists.
void KeepToRasterDrawing();
