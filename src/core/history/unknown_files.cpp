/*
 * Renames the image folders whole into a fresh numbered folder and puts empty ones in their place;
 * a failing step returns at once with the path it concerned.
 */
#include "history/unknown_files.hpp"

#include <system_error>

#include "text/utf8_path.hpp"
#include "util/file_io.hpp"

namespace vornic {
namespace {

namespace fs = std::filesystem;

// True unless the folder is readable and empty: a folder that cannot be read may hold files too.
bool holds_anything(const fs::path& dir) {
    std::error_code ec;
    const bool empty = fs::is_empty(dir, ec);
    return ec || !empty;
}

}  // namespace

Result<std::optional<std::string>> keep_unknown_files(const fs::path& data_dir) {
    const fs::path folders[] = {data_dir / "images", data_dir / "thumbs"};
    if (!holds_anything(folders[0]) && !holds_anything(folders[1])) return std::optional<std::string>();

    fs::path kept;
    std::string name;
    for (int n = 1;; ++n) {
        name = "kept-images-" + std::to_string(n);
        kept = data_dir / name;
        std::error_code ec;
        const bool taken = fs::exists(kept, ec);
        // On an error exists also answers false, so without this check an unreadable name would
        // pass for a free one. With kept-images-1 and kept-images-2 present, the search stops at n
        // = 3.
        if (ec) return fail(AppError::io(ec, path_to_valid_utf8(kept)));
        if (!taken) break;
    }
    if (auto ec = create_private_dir(kept)) return fail(AppError::io(ec, path_to_valid_utf8(kept)));
    for (const fs::path& dir : folders) {
        std::error_code ec;
        fs::rename(dir, kept / dir.filename(), ec);
        if (ec) return fail(AppError::io(ec, path_to_valid_utf8(dir)));
        // The rename took the directory itself away, not just its files, so it has to be created
        // again.
        if (auto made = create_private_dir(dir)) return fail(AppError::io(made, path_to_valid_utf8(dir)));
    }
    return std::optional<std::string>(name);
}

}  // namespace vornic
