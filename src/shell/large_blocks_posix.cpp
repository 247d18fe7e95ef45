#include <malloc.h>

#include <QByteArray>
#include <QtGlobal>

#include "large_blocks.hpp"

namespace vornic {
namespace {

constexpr int kLargeBlockBytes = 4 * 1024 * 1024;
constexpr char kTunables[] = "GLIBC_TUNABLES";

}  // namespace

void return_large_blocks_to_system() {
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
    // The engine's processes read the C library's settings from their environment; a limit the user
    // set there stays.
    QByteArray tunables = qgetenv(kTunables);
    if (tunables.contains("glibc.malloc.mmap_threshold=")) return;
    if (!tunables.isEmpty()) tunables += ':';
    tunables += "glibc.malloc.mmap_threshold=" + QByteArray::number(kLargeBlockBytes);
    qputenv(kTunables, tunables);
}

}  // namespace vornic
