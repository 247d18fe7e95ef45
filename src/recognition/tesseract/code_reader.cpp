#include "code_reader.hpp"

#include <algorithm>

#include <ZXing/ReadBarcode.h>

namespace vornic {

std::vector<std::string> read_codes(const GrayImage& image) {
    std::vector<std::string> codes;
    if (image.width == 0 || image.height == 0) return codes;
    const ZXing::ImageView view(image.pixels.data(), int(image.width), int(image.height), ZXing::ImageFormat::Lum);
    const auto hints = ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::Any).setTryHarder(true);
    for (const ZXing::Result& found : ZXing::ReadBarcodes(view, hints)) {
        if (!found.isValid()) continue;
        std::string text = found.text();
        if (!text.empty() && std::find(codes.begin(), codes.end(), text) == codes.end())
            codes.push_back(std::move(text));
    }
    return codes;
}

}  // namespace vornic
