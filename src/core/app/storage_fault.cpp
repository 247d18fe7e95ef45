/*
 * Turns a storage error met at start-up into a diagnosis, a text for the user and a way to set the
 * old database aside. Classification comes first, since the message is built from the resulting
 * fault. Planning a move only looks at the disk, and a separate call does the renames, so the
 * destination can be shown before anything changes. No state is kept between calls.
 */
#include "app/storage_fault.hpp"

#include <fmt/format.h>

#include <system_error>

#include "text/utf8_path.hpp"

namespace vornic {
namespace {

namespace fs = std::filesystem;

// SQLite's primary result codes that the start-up meets.
constexpr int kSqlitePerm = 3;
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteReadOnly = 8;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteFull = 13;
constexpr int kSqliteCantOpen = 14;
constexpr int kSqliteNotADb = 26;

// Links are not followed, so a link to a folder is not a folder here; a failed look also gives
// false.
bool is_folder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(p, ec));
}

// A dangling link counts as an entry, because the link itself holds the name.
bool entry_exists(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

StorageFaultKind db_kind(int code, const fs::path& database) {
    // Extended SQLite codes keep the primary code in the low byte: 517 (busy, snapshot) & 0xFF is
    // 5, hence Locked.
    switch (code & 0xFF) {
        case kSqliteNotADb:
        case kSqliteCorrupt: return StorageFaultKind::Damaged;
        case kSqliteBusy:
        case kSqliteLocked: return StorageFaultKind::Locked;
        case kSqlitePerm:
        case kSqliteReadOnly: return StorageFaultKind::ReadOnly;
        case kSqliteFull: return StorageFaultKind::Full;
        // SQLite gives this one code for several causes, so the disk is asked whether a folder
        // holds the database's name.
        case kSqliteCantOpen: return is_folder(database) ? StorageFaultKind::FolderInPlace : StorageFaultKind::ReadOnly;
        default: return StorageFaultKind::Other;
    }
}

StorageFaultKind io_kind(int code) {
    // The number is read as an errno value and compared by meaning, so 28 on Linux equals
    // no_space_on_device and gives Full.
    const std::error_condition e = std::generic_category().default_error_condition(code);
    if (e == std::errc::no_space_on_device) return StorageFaultKind::Full;
    if (e == std::errc::read_only_file_system || e == std::errc::permission_denied ||
        e == std::errc::operation_not_permitted)
        return StorageFaultKind::ReadOnly;
    // Either can arise when a plain file stands where a folder is needed.
    if (e == std::errc::not_a_directory || e == std::errc::file_exists) return StorageFaultKind::NotAFolder;
    return StorageFaultKind::Other;
}

// Zero padding keeps the width fixed, so names sort by time: 7 March 2025, 9:05:02 gives
// 20250307-090502.
std::string stamp(const LocalTime& t) {
    return fmt::format("{:04}{:02}{:02}-{:02}{:02}{:02}", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

fs::path with_suffix(const fs::path& p, const std::string& suffix) {
    fs::path out = p;
    out += suffix;
    return out;
}

}  // namespace

StorageFault classify_storage_fault(const AppError& error, const fs::path& data_dir) {
    StorageFault fault;
    fault.data_dir = data_dir;
    fault.database = data_dir / "history.db";
    fault.technical = error.message();
    // The kind must be checked before the code is read: 13 means a full disk to SQLite but
    // permission denied as a Linux errno.
    if (error.kind() == AppError::Kind::Db)
        fault.kind = db_kind(error.cause_code(), fault.database);
    else if (error.kind() == AppError::Kind::Io)
        fault.kind = io_kind(error.cause_code());
    else
        fault.kind = StorageFaultKind::NotStorage;
    // Moving the entry away helps only when the entry itself is the obstacle; a lock, a full disk
    // or missing rights would remain.
    fault.can_move_aside = fault.kind == StorageFaultKind::Damaged || fault.kind == StorageFaultKind::FolderInPlace;
    return fault;
}

// The destination is read only when the fault can be moved aside; for other kinds it has no
// effect.
StorageFaultMessage storage_fault_message(const StorageFault& fault, const fs::path& moved_to) {
    const std::string db = path_to_valid_utf8(fault.database);
    const std::string dir = path_to_valid_utf8(fault.data_dir);
    std::string what;
    switch (fault.kind) {
        case StorageFaultKind::Damaged:
            what = fmt::format("Berkas riwayat {} rusak atau bukan basis data Vornic.", db);
            break;
        case StorageFaultKind::FolderInPlace:
            what = fmt::format("Di tempat berkas riwayat {} ada sebuah folder.", db);
            break;
        case StorageFaultKind::Locked:
            what = fmt::format(
                "Berkas riwayat {} sedang dikunci oleh program lain. Tutup program itu, lalu jalankan Vornic lagi.",
                db);
            break;
        case StorageFaultKind::ReadOnly:
            what = fmt::format(
                "Folder data {} tidak dapat ditulis (hanya-baca atau tanpa izin). Berikan izin tulis, lalu jalankan "
                "Vornic lagi.",
                dir);
            break;
        case StorageFaultKind::Full:
            what = fmt::format(
                "Disk tempat folder data {} sudah penuh. Kosongkan sebagian ruang, lalu jalankan Vornic "
                "lagi.",
                dir);
            break;
        case StorageFaultKind::NotAFolder:
            what = fmt::format("Folder data {} (atau folder di dalamnya) adalah sebuah berkas, bukan folder.", dir);
            break;
        case StorageFaultKind::Other: what = fmt::format("Riwayat di folder data {} tidak dapat dibuka.", dir); break;
        case StorageFaultKind::NotStorage: what = "Vornic tidak dapat disiapkan."; break;
    }
    StorageFaultMessage m;
    m.title = "Vornic tidak dapat dimulai";
    m.quit_button = "Keluar";
    if (fault.can_move_aside) {
        what += fmt::format(" Vornic dapat memindahkannya ke {} (tidak ada yang dihapus) dan memulai riwayat baru.",
                            path_to_valid_utf8(moved_to));
        m.move_button = "Pindahkan dan mulai baru";
    }
    m.text = what + "\n\nRincian teknis: " + fault.technical;
    return m;
}

DamageNotice history_damage_notice(const fs::path& database, const std::string& technical) {
    return {"Riwayat Vornic rusak",
            fmt::format("Berkas riwayat {} rusak: sebagian klip mungkin tidak dapat dibaca atau disimpan. Saat Vornic "
                        "dijalankan lagi, berkas itu dapat dipindahkan dan riwayat baru dimulai.\n{}",
                        path_to_valid_utf8(database), technical)};
}

std::vector<std::pair<fs::path, fs::path>> move_aside_plan(const fs::path& database, const LocalTime& now) {
    // The first choice is history.db.broken-20250307-090502; if taken, the loop tries the same
    // name with _2, then _3. All three names must be free, because a rename can replace an
    // existing file.
    const std::string base = ".broken-" + stamp(now);
    fs::path target = with_suffix(database, base);
    for (int n = 2;
         entry_exists(target) || entry_exists(with_suffix(target, "-wal")) || entry_exists(with_suffix(target, "-shm"));
         ++n)
        target = with_suffix(database, fmt::format("{}_{}", base, n));
    std::vector<std::pair<fs::path, fs::path>> plan;
    // The side files take the target's name plus their own suffix, since SQLite looks for them
    // beside the database under exactly that name. The -wal file can hold committed changes not
    // yet in the main file.
    for (const char* side : {"-wal", "-shm"})
        if (entry_exists(with_suffix(database, side)))
            plan.emplace_back(with_suffix(database, side), with_suffix(target, side));
    // The database comes last, so a failure on a side file leaves it in place.
    plan.emplace_back(database, target);
    return plan;
}

// Works in plan order and stops at the first failure, naming the source path; pairs already
// renamed stay renamed.
Status move_database_aside(const std::vector<std::pair<fs::path, fs::path>>& plan) {
    for (const auto& [from, to] : plan) {
        std::error_code ec;
        fs::rename(from, to, ec);
        if (ec) return fail(AppError::io(ec, path_to_valid_utf8(from)));
    }
    return {};
}

}  // namespace vornic
