#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ports/folders.hpp"

namespace vornic::x11 {

// Reads one variable of the environment; none when it is unset.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;
EnvLookup process_environment();

// The per-user base folders of the XDG base-directory and user-dirs conventions:
//   local data   $XDG_DATA_HOME, else ~/.local/share
//   config       $XDG_CONFIG_HOME, else ~/.config
//   pictures     XDG_PICTURES_DIR of $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Pictures
//   logs         $XDG_STATE_HOME, else ~/.local/state
// A variable that is empty or not an absolute path counts as unset.
class XdgFolders : public Folders {
public:
    explicit XdgFolders(EnvLookup env = process_environment());

    OsResult<std::filesystem::path> local_data() override;
    OsResult<std::filesystem::path> roaming_config() override;
    OsResult<std::filesystem::path> pictures() override;
    OsResult<std::filesystem::path> log_dir() override;

private:
    OsResult<std::filesystem::path> home();
    OsResult<std::filesystem::path> base(const std::string& variable, const std::filesystem::path& fallback);
    EnvLookup env_;
};

// The folder a user-dirs.dirs text names for the key (for example XDG_PICTURES_DIR), with a leading $HOME
// replaced by the home folder; none when the key is absent or its value is neither "$HOME/..." nor absolute.
std::optional<std::filesystem::path> user_dir(std::string_view text, std::string_view key,
                                              const std::filesystem::path& home);

}  // namespace vornic::x11
