#pragma once

#include <memory>

#include "ports/text_recognizer.hpp"

namespace vornic {

// The recogniser this build has: Tesseract and zxing-cpp on Linux, one that finds nothing on Windows.
std::unique_ptr<TextRecognizer> make_text_recognizer();

}  // namespace vornic
