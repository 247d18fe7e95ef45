#pragma once

#include <string>
#include <vector>

#include "screen_image.hpp"

namespace vornic {

// The contents of the QR codes and barcodes in a grey image, as UTF-8, each once, in reading order.
std::vector<std::string> read_codes(const GrayImage& image);

}  // namespace vornic
