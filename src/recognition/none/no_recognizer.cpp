#include "make_text_recognizer.hpp"

namespace vornic {
namespace {

// The Windows build has no text recognition library: every image reads as holding nothing, so its
// clips are searchable by what the rest of the program knows of them and never wait again.
class NoRecognizer final : public TextRecognizer {
public:
    OsResult<RecognizedContent> recognize(const RgbaImage&, const std::vector<std::string>&) override {
        return RecognizedContent{};
    }
};

}  // namespace

std::unique_ptr<TextRecognizer> make_text_recognizer() { return std::make_unique<NoRecognizer>(); }

}  // namespace vornic
