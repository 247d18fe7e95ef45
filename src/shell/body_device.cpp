/*
 * Feeds the owned body to Qt by copying from the current position; each read is clipped to the
 * bytes left, and 0 marks the end.
 */
#include "body_device.hpp"

#include <algorithm>
#include <cstring>

namespace vornic {

BodyDevice::BodyDevice(ResponseBody body, QObject* parent) : QIODevice(parent), body_(std::move(body)) {
    open(QIODevice::ReadOnly);
}

qint64 BodyDevice::readData(char* data, qint64 max_size) {
    const qint64 at = pos();
    const qint64 left = qint64(body_.size()) - at;
    if (left <= 0) return 0;
    const qint64 n = std::min(left, max_size);
    std::memcpy(data, body_.data() + at, size_t(n));
    return n;
}

}  // namespace vornic
