/*
 * Builds the Indonesian title and text of the notices about saving a screenshot; showing them is
 * left to the caller.
 */
#include "capture/save_failure_notice.hpp"

namespace vornic {

// The two flags select one of four sentences, and the technical text follows on a line of its own.
Notice save_failure_notice(bool on_clipboard, bool in_history, const std::string& technical) {
    std::string kept;
    if (on_clipboard && in_history)
        kept = "Gambarnya tetap ada di papan klip dan di riwayat.";
    else if (on_clipboard)
        kept = "Gambarnya hanya ada di papan klip.";
    else if (in_history)
        kept = "Gambarnya tetap ada di riwayat.";
    else
        kept = "Gambarnya tidak tersimpan di mana pun.";
    return {"Tangkapan layar tidak tersimpan",
            "Berkas gambar tidak dapat ditulis ke folder simpanan. " + kept + "\n" + technical};
}

Notice saved_notice(const std::string& file_name) {
    return {"Tangkapan layar tersimpan", file_name + "\nKlik untuk membuka foldernya."};
}

}  // namespace vornic
