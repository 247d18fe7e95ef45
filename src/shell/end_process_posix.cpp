#include "end_process.hpp"

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace vornic {

void end_child_process(int64_t pid) {
    if (pid > 0) (void)::kill(pid_t(pid), SIGKILL);
}

std::optional<uint64_t> child_process_cpu_time(int64_t pid) {
    if (pid <= 0) return std::nullopt;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    // The command name in parentheses may hold spaces; the fields after it are counted from its end:
    // utime and stime are the 14th and 15th fields of the whole line.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream rest(line.substr(close + 1));
    std::string field;
    for (int i = 3; i <= 13; ++i)
        if (!(rest >> field)) return std::nullopt;
    uint64_t utime = 0, stime = 0;
    if (!(rest >> utime >> stime)) return std::nullopt;
    return utime + stime;
}

std::optional<uint64_t> child_process_resident_bytes(int64_t pid) {
    if (pid <= 0) return std::nullopt;
    std::ifstream in("/proc/" + std::to_string(pid) + "/statm");
    uint64_t size = 0, resident = 0;
    if (!(in >> size >> resident)) return std::nullopt;
    return resident * uint64_t(::sysconf(_SC_PAGESIZE));
}

}  // namespace vornic
