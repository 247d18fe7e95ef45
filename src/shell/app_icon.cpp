/*
 * Builds one QIcon from eight PNG resources, such as :/icons/vornic-16.png, each registered with
 * its size.
 */
#include "app_icon.hpp"

#include <array>

namespace vornic {

QIcon app_icon() {
    QIcon icon;
    for (int size : std::array{16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/vornic-%1.png").arg(size), QSize(size, size));
    return icon;
}

}  // namespace vornic
