#pragma once

#include <cstdint>

#include "screen_image.hpp"

namespace vornic {

// Clears (makes white) every part of the prepared picture that is ink through and through over a
// rectangle of height x width pixels or more. A gap of page between two coloured banners comes out of
// flatten_background as a solid bar as wide as the banners, which the engine would read as a row of
// letters: on screens of coloured banners that doubled the time of a recognition and added junk words.
// No stroke of a letter is both that thick and that long.
void clear_solid_ink(GrayImage& image, uint32_t height, uint32_t width);

}  // namespace vornic
