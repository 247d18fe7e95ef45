#pragma once

namespace vornic {

// Blocks of 4 MiB and more are taken from the system and given back to it when freed, in this process
// and in the web engine's processes it starts (call before the engine starts them). The C library
// would otherwise raise that limit to 32 MiB after the first large block is freed and serve the next
// ones from its heap, which it seldom can shrink again: a screenshot's frame-sized buffers (8 MB at
// 1920×1080) left the renderer's heap larger by some 100 MB at 3840×2160. The limit stays below one
// frame of the smallest common screen.
void return_large_blocks_to_system();

}  // namespace vornic
