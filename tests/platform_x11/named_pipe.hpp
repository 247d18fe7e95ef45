#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "x_session.hpp"

namespace vornic::testing {

// A FIFO between the test and a program started by the code under test: the program reports what it saw
// through one, or waits on one until the test lets it go.
class NamedPipe {
public:
    enum class Direction { FromProgram, ToProgram };
    NamedPipe(std::filesystem::path path, Direction direction = Direction::FromProgram);
    ~NamedPipe();
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // FromProgram: everything written until the writer closes the pipe; none at the deadline.
    std::optional<std::string> read_all(Deadline deadline);
    // ToProgram: text for the program to read.
    bool write(const std::string& text);

private:
    std::filesystem::path path_;
    int fd_ = -1;
};

// The process exists and has not ended.
bool is_running(pid_t pid);

}  // namespace vornic::testing
