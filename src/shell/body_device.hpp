#pragma once

#include <QIODevice>

#include "scheme/response_body.hpp"

namespace vornic {

// A read-only device over a response body it owns, so a large frame reaches the web engine without
// another copy.
class BodyDevice : public QIODevice {
    Q_OBJECT
public:
    explicit BodyDevice(ResponseBody body, QObject* parent = nullptr);

    qint64 size() const override { return qint64(body_.size()); }
    bool isSequential() const override { return false; }

protected:
    qint64 readData(char* data, qint64 max_size) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    ResponseBody body_;
};

}  // namespace vornic
