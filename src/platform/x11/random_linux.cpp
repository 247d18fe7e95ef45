#include "random_linux.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vornic::x11 {

std::array<uint8_t, 16> LinuxRandom::bytes16() {
    std::array<uint8_t, 16> bytes{};
    size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t n = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (n > 0) {
            filled += size_t(n);
        } else if (n < 0 && errno != EINTR) {
            // Identifiers from predictable bytes would collide and overwrite stored items; stopping is safer.
            std::fprintf(stderr, "vornic: getrandom failed: %s\n", std::strerror(errno));
            std::abort();
        }
    }
    return bytes;
}

}  // namespace vornic::x11
