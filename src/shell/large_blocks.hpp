#pragma once

namespace vornic {

// Blocks of 128 KiB and more are taken from the system and given back to it when freed, in this
// process and in the web engine's processes it starts (call before the engine starts them). The C
// library would otherwise raise that limit after the first large block is freed and serve the next
// ones from its heap, which it seldom can shrink again: each screenshot's frame pieces and decoded
// images left the renderer's heap larger by about a frame.
void return_large_blocks_to_system();

}  // namespace vornic
