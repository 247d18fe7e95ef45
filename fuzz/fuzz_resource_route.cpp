// The vornic scheme's path decoder and routes against arbitrary request paths: every path gets exactly
// the three headers, a 404 has an empty body, and a 200 carries one of the files or the frame that
// the routes may serve, never anything else of the data folder.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <random>

#include "scheme/frame_bmp.hpp"
#include "scheme/resource_path.hpp"
#include "scheme/resource_routes.hpp"
#include "text/utf8.hpp"

using namespace vornic;

namespace {

// Sends arbitrary request paths through the decoder and the router, then checks the reply against
// a small data folder built once. The files that may be served and those that must stay hidden
// hold different words, so the body alone shows whether a route reached too far. A broken
// expectation traps, which the fuzzer reports as a crash.
const std::string kSessionId = "0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f0";

struct Fixture {
    // The random suffix keeps fuzzing processes that run side by side out of each other's folder.
    std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("vornic-fuzz-resource-" + std::to_string(std::random_device{}()));
    RgbaImage frame{2, 1, {1, 2, 3, 0, 4, 5, 6, 7}};
    // Encoded from frame, so it must stay declared after it: members are initialised in
    // declaration order.
    ResponseBody bmp = *encode_frame_bmp(frame);
    ResourceSources sources;

    Fixture() {
        std::filesystem::create_directories(root / "thumbs");
        std::filesystem::create_directories(root / "images");
        std::ofstream(root / "thumbs/42.png", std::ios::binary) << "thumb";
        std::ofstream(root / "images/7.png", std::ios::binary) << "image";
        std::ofstream(root / "secret", std::ios::binary) << "secret";
        // Lies in a served folder with a served extension, so a route that took any file name
        // there, not just an id such as 7, would return it and trap.
        std::ofstream(root / "images/secret.png", std::ios::binary) << "secret";
        sources.thumbs_dir = root / "thumbs";
        sources.images_dir = root / "images";
        // The lambda keeps this, so the fixture must not be copied or moved after construction.
        sources.frame_bmp = [this](std::string_view id) -> std::optional<ResponseBody> {
            if (id != kSessionId) return std::nullopt;
            return bmp;
        };
    }
    ~Fixture() {
        // The error_code overload does not throw on a filesystem error; an exception leaving a
        // destructor would end the process.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

bool is(const ResponseBody& body, std::string_view text) {
    return std::string_view(reinterpret_cast<const char*>(body.data()), body.size()) == text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fx;
    const std::string raw(reinterpret_cast<const char*>(data), size);
    const std::string path = decode_resource_path(raw);
    // Holds for every input, the empty one included: the decoder must always give the router a
    // non-empty path in valid UTF-8.
    if (path.empty() || !is_valid_utf8(path)) __builtin_trap();

    const ResourceResponse r = route_resource(fx.sources, path);
    // The size is tested first, so the indexing after it stays in range; the order of the headers
    // is part of the check.
    if (r.headers.size() != 3 || r.headers[0].first != "Content-Type" || r.headers[1].first != "Cache-Control" ||
        r.headers[2] != std::pair<std::string, std::string>{"Access-Control-Allow-Origin", "*"})
        __builtin_trap();
    if (r.status == 404) {
        if (!r.body.empty() || r.headers[0].second != "text/plain" || r.headers[1].second != "no-store")
            __builtin_trap();
        return 0;
    }
    if (r.status != 200) __builtin_trap();
    // Whole bodies are compared, so "secret", or "thumb" with anything added, matches none of the
    // three.
    const bool allowed = is(r.body, "thumb") || is(r.body, "image") || r.body == fx.bmp;
    if (!allowed) __builtin_trap();
    return 0;
}
