#include "xdg_autostart.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "text/utf8.hpp"

namespace vornic::x11 {
namespace {

// The default for err is evaluated at each call, so call this straight after the failing system
// call: a later close or unlink may overwrite errno.
std::string errno_text(const std::string& what, const std::filesystem::path& path, int err = errno) {
    return what + " " + path.string() + ": " + std::strerror(err);
}

// Writes the file under a temporary name and renames it over the old one, so a reader never sees half of it.
OsStatus write_atomically(const std::filesystem::path& path, const std::string& text) {
    // The temporary file sits in the target's own folder because rename cannot cross file systems.
    const std::filesystem::path tmp = path.string() + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return os_error(errno_text("could not create", tmp));
    size_t done = 0;
    while (done < text.size()) {
        // write may accept only part of the text: if it takes 100 of 300 bytes, the next turn
        // continues at offset 100.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            auto err = errno_text("could not write", tmp);
            ::close(fd);
            ::unlink(tmp.c_str());
            return os_error(err);
        }
        done += size_t(n);
    }
    // Flushing comes before the rename, so that a crash cannot leave the real name on contents
    // that never reached the disk.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        auto err = errno_text("could not write", tmp);
        ::unlink(tmp.c_str());
        return os_error(err);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        auto err = errno_text("could not replace", path);
        ::unlink(tmp.c_str());
        return os_error(err);
    }
    return {};
}

}  // namespace

// The order of the two passes matters: the first quotes for the Exec line, the second escapes that
// result as a string value. So a$b becomes "a\$b" and then "a\\$b" in the file, and one backslash
// in a path ends up as four.
std::string exec_argument(std::string_view argument) {
    std::string quoted = "\"";
    for (char ch : argument) {
        switch (ch) {
            case '"':
            case '`':
            case '$':
            case '\\':
                quoted += '\\';
                quoted += ch;
                break;
            // A single % would start a field code in an Exec line; doubled, it stands for itself.
            case '%': quoted += "%%"; break;
            default: quoted += ch;
        }
    }
    quoted += '"';
    std::string value;
    for (char ch : quoted) {
        switch (ch) {
            case '\\': value += "\\\\"; break;
            case '\n': value += "\\n"; break;
            case '\t': value += "\\t"; break;
            case '\r': value += "\\r"; break;
            default: value += ch;
        }
    }
    return value;
}

OsResult<std::string> autostart_entry(const std::filesystem::path& executable) {
    const std::string path = executable.string();
    if (!is_valid_utf8(path)) return os_error("the program's path " + path + " is not valid UTF-8");
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Vornic\n"
           "Exec=" +
           exec_argument(path) +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

OsResult<std::filesystem::path> own_executable() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return os_error("the program's own path is unknown: " + ec.message());
    return path;
}

XdgAutostart::XdgAutostart(Folders& folders, OsResult<std::filesystem::path> executable)
    : folders_(folders), executable_(std::move(executable)) {}

OsResult<std::filesystem::path> XdgAutostart::entry_path() {
    auto config = folders_.roaming_config();
    if (!config) return config;
    return *config / "autostart" / std::string(kFileName);
}

OsStatus XdgAutostart::set_enabled(bool enabled) {
    auto path = entry_path();
    if (!path) return os_error(path.error());
    if (!enabled) {
        // A missing entry, or a missing folder on its way, is already the wanted state.
        if (::unlink(path->c_str()) != 0 && errno != ENOENT && errno != ENOTDIR)
            return os_error(errno_text("could not remove", *path));
        return {};
    }
    if (!executable_) return os_error(executable_.error());
    auto text = autostart_entry(*executable_);
    if (!text) return os_error(text.error());
    std::error_code ec;
    std::filesystem::create_directories(path->parent_path(), ec);
    if (ec) return os_error("could not create " + path->parent_path().string() + ": " + ec.message());
    return write_atomically(*path, *text);
}

}  // namespace vornic::x11
