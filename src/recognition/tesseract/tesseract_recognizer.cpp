#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>

#include "code_reader.hpp"
#include "letter_mending.hpp"
#include "make_text_recognizer.hpp"
#include "recognized_text.hpp"
#include "screen_image.hpp"
#include "solid_areas.hpp"

namespace vornic {
namespace {

std::string joined(const std::vector<std::string>& languages) {
    std::string out;
    for (const auto& l : languages)
        out += (out.empty() ? "" : "+") + l;
    return out;
}

// Tesseract for the words, zxing-cpp for the codes. The engine is set up on the first call and kept
// for the next ones with the same languages.
class TesseractRecognizer final : public TextRecognizer {
public:
    OsResult<RecognizedContent> recognize(const RgbaImage& image, const std::vector<std::string>& languages) override {
        std::lock_guard lock(mutex_);
        // The engine would spread each image over threads of its own that spin while they wait for
        // work: on a machine of two cores that made a screenshot take seconds instead of a fraction
        // of one, and took the cores from everything else. It runs on the calling thread alone.
        omp_set_max_active_levels(0);
        if (auto ok = start(languages); !ok) return std::unexpected(ok.error());
        RecognizedContent content;
        pause();
        const double scale = recognition_scale(image.width, image.height);
        GrayImage gray = gray_within(image, kMaxRecognitionPixels);
        content.codes = read_codes(gray);
        flatten_background(gray, 8);
        clear_solid_ink(gray, 12, 160);
        if (scale > 1.0) gray = scale_gray(gray, scale);

        api_->SetImage(gray.pixels.data(), int(gray.width), int(gray.height), 1, int(gray.width));
        api_->SetSourceResolution(int(96 * std::max(1.0, scale) * 2));
        pause();
        // The engine asks whether to stop after every piece it reads (a line, as its model reads
        // them): the pause point is taken there.
        tesseract::ETEXT_DESC monitor;
        monitor.cancel = [](void* self, int) {
            static_cast<TesseractRecognizer*>(self)->pause();
            return false;
        };
        monitor.cancel_this = this;
        std::unique_ptr<char[]> text(api_->Recognize(&monitor) == 0 ? api_->GetUTF8Text() : nullptr);
        if (text)
            content.text = mend_q_read_as_g(tidy_recognized_text(text.get()), [this](const std::string& word) {
                return api_->IsValidWord(word.c_str()) != 0;
            });
        api_->Clear();
        return content;
    }

    void set_pause_point(std::function<void()> pause) override {
        std::lock_guard lock(mutex_);
        pause_ = std::move(pause);
    }

    void release() override {
        std::lock_guard lock(mutex_);
        api_.reset();
        languages_.clear();
    }

private:
    void pause() {
        if (pause_) pause_();
    }

    OsStatus start(const std::vector<std::string>& languages) {
        // English leads when it is among them: the first language's dictionary is the one a word is
        // checked against (the mending of q's above), and the engine starts the page with its model.
        // On the test set that read 98.6 % of the English words against 97.3 % with Indonesian first,
        // and the same 98.9 % of the Indonesian ones.
        std::vector<std::string> ordered = languages.empty() ? std::vector<std::string>{"eng"} : languages;
        if (auto eng = std::find(ordered.begin(), ordered.end(), "eng"); eng != ordered.end())
            std::rotate(ordered.begin(), eng, eng + 1);
        const std::string wanted = joined(ordered);
        if (api_ && wanted == languages_) return {};
        api_.reset();
        // All the languages at once; when some are not installed, those that are.
        for (const std::string& attempt : [&] {
                 std::vector<std::string> tries{wanted};
                 if (languages.size() > 1)
                     for (const auto& l : languages)
                         tries.push_back(l);
                 return tries;
             }()) {
            auto api = std::make_unique<tesseract::TessBaseAPI>();
            if (api->Init(nullptr, attempt.c_str(), tesseract::OEM_LSTM_ONLY) != 0) continue;
            // A screen is not a page of columns: its text lies in bars, tabs, buttons and panels. Read as
            // sparse text, application chrome at 1x went from 93.7 to 95.6 % of its words found.
            api->SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
            api->SetVariable("debug_file", "/dev/null");
            api_ = std::move(api);
            languages_ = wanted;
            return {};
        }
        return os_error("no language data for " + wanted + " is installed");
    }

    std::mutex mutex_;  // one engine, one image at a time
    std::unique_ptr<tesseract::TessBaseAPI> api_;
    std::string languages_;
    std::function<void()> pause_;
};

}  // namespace

std::unique_ptr<TextRecognizer> make_text_recognizer() { return std::make_unique<TesseractRecognizer>(); }

}  // namespace vornic
