#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "base/os_result.hpp"
#include "image/image.hpp"

namespace vornic {

// What could be read from an image: its words as lines of text, and the contents of the QR codes and
// barcodes found in it, in the order they were found.
struct RecognizedContent {
    std::string text;
    std::vector<std::string> codes;
    friend bool operator==(const RecognizedContent&, const RecognizedContent&) = default;
};

// Reads the text and the codes of a screenshot or any copied image. A call may take seconds and much
// memory; it is never made while the history's database is in use. Calls from several threads (the
// background worker, a region's "copy text") are served one at a time. languages names the language data to use at once
// ("ind", "eng"); an unknown one is left out. The error text when the engine cannot start at all (no language data
// installed); an image with nothing readable is a success with empty content.
class TextRecognizer {
public:
    virtual ~TextRecognizer() = default;
    virtual OsResult<RecognizedContent> recognize(const RgbaImage& image,
                                                  const std::vector<std::string>& languages) = 0;
    // Gives back the memory the engine keeps between calls; the next call sets it up again.
    virtual void release() {}
    // A function the engine calls between pieces of its work (every line or so), which may keep it
    // waiting there for a while; an engine that cannot stop midway may ignore it.
    virtual void set_pause_point(std::function<void()> pause) { (void)pause; }
};

}  // namespace vornic
