/*
 * Appends the missing engine switches to what the environment variable already holds, so switches
 * set from outside stay in front.
 */
#include "engine_flags.hpp"

#include <QList>
#include <QtGlobal>

namespace vornic {
namespace {

constexpr const char* kFlags[] = {
    "--disable-background-timer-throttling",
    "--disable-renderer-backgrounding",
    "--disable-backgrounding-occluded-windows",
    "--process-per-site",
    "--js-flags=--expose-gc",
};

constexpr char kVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";

}  // namespace

QByteArray with_engine_flags(const QByteArray& existing) {
    QByteArray flags = existing.trimmed();
    const QList<QByteArray> present = flags.split(' ');
    for (const char* flag : kFlags) {
        // Whole words are compared: an existing `--js-flags=` with another value does not match,
        // and the one from the table is still appended.
        if (present.contains(QByteArray(flag))) continue;
        if (!flags.isEmpty()) flags += ' ';
        flags += flag;
    }
    return flags;
}

void set_engine_flags() { qputenv(kVariable, with_engine_flags(qgetenv(kVariable))); }

}  // namespace vornic
