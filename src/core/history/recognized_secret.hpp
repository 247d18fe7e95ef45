#pragma once

#include <cstdint>
#include <optional>

#include "base/app_error.hpp"
#include "history/clip.hpp"
#include "history/history_store.hpp"
#include "ports/text_recognizer.hpp"
#include "secrets/secret_kind.hpp"
#include "settings/settings.hpp"

namespace vornic {

// What the secret settings make of the words and codes read from an image: the same as of a copied
// text. Record (or nothing found): they are stored. Mask: none of them is stored, and the clip gets the
// secret's mark, its preview prefixed "gambar: " and its removal time from the expiry setting. Skip:
// the image clip goes as a copied secret would never have been recorded (one the user pinned before its
// words were read is kept, masked without a removal time).
struct RecognizedSecret {
    enum class Action : uint8_t { Store, Mask, Remove };
    Action action = Action::Store;
    std::optional<SecretKind> kind;
    ClipSecret mark;  // Mask and Remove
};

RecognizedSecret check_recognized_secret(const RecognizedContent& content, const HistorySettings& settings,
                                         int64_t now_ms);

// Marks a waiting image clip done with no words or codes and with the secret's mark; false (nothing
// written) when the clip was deleted or done meanwhile. Db on failure.
Result<bool> store_masked_recognition(HistoryStore& store, int64_t id, const ClipSecret& mark);

// Deletes a waiting, unpinned image clip with its files and leaves none of its bytes in the database's
// files (freed pages zeroed, the write-ahead log checkpointed); false when it was pinned, or deleted or
// done meanwhile. Db on failure.
Result<bool> remove_recognized_secret(HistoryStore& store, int64_t id);

}  // namespace vornic
