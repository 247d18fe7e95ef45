// vornic_recognize: reads PNG files with the program's recogniser and prints one JSON line per file
// (its name, the milliseconds the recognition took, the text and the codes). The recall script
// (bench/recognition/recall.mjs) runs it over the generated screens.
//   vornic_recognize [--languages ind,eng] FILE.png...
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "image/png.hpp"
#include "make_text_recognizer.hpp"
#include "text/json.hpp"
#include "util/file_io.hpp"

int main(int argc, char** argv) {
    using namespace vornic;
    std::vector<std::string> languages{"ind", "eng"};
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--languages" && i + 1 < argc) {
            languages.clear();
            std::string list = argv[++i];
            for (size_t at = 0; at <= list.size();) {
                const size_t end = std::min(list.find(',', at), list.size());
                if (end > at) languages.push_back(list.substr(at, end - at));
                at = end + 1;
            }
        } else {
            files.push_back(arg);
        }
    }
    auto recognizer = make_text_recognizer();
    int failures = 0;
    for (const auto& file : files) {
        Json line = Json::object();
        line["file"] = file;
        auto png = read_file(file);
        auto image = png ? decode_png(*png) : Result<RgbaImage>(fail(png.error()));
        if (!image) {
            line["error"] = image.error().message();
            ++failures;
        } else {
            const auto start = std::chrono::steady_clock::now();
            auto read = recognizer->recognize(*image, languages);
            const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            line["ms"] = ms;
            if (!read) {
                line["error"] = read.error();
                ++failures;
            } else {
                line["text"] = read->text;
                line["codes"] = read->codes;
            }
        }
        std::printf("%s\n", line.dump(-1, ' ', false, Json::error_handler_t::replace).c_str());
        std::fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}
