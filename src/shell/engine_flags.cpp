/*
 * Merges switches into the one environment variable the web engine reads. Every setter reads the
 * current value, appends what is absent and writes the result back, so calls add up and switches
 * set beforehand stay in front.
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

QByteArray with_flags(const QByteArray& existing, const QList<QByteArray>& wanted) {
    QByteArray flags = existing.trimmed();
    const QList<QByteArray> present = flags.split(' ');
    for (const QByteArray& flag : wanted) {
        // Whole switches are compared, value included: with "--js-flags=--x" present,
        // "--js-flags=--expose-gc" still counts as absent and is appended.
        if (present.contains(flag)) continue;
        if (!flags.isEmpty()) flags += ' ';
        flags += flag;
    }
    return flags;
}

QByteArray with_engine_flags(const QByteArray& existing) {
    QList<QByteArray> ours;
    for (const char* flag : kFlags)
        ours.append(QByteArray(flag));
    return with_flags(existing, ours);
}

void set_engine_flags() { qputenv(kVariable, with_engine_flags(qgetenv(kVariable))); }

void add_engine_flags(const QList<QByteArray>& flags) { qputenv(kVariable, with_flags(qgetenv(kVariable), flags)); }

void drop_zygotes_without_sandbox() {
    // Any non-empty value of the variable counts as no sandbox, even "0"; the switch is looked for
    // among the flags gathered so far.
    const bool no_sandbox = !qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX") ||
                            qgetenv(kVariable).split(' ').contains(QByteArray("--no-sandbox"));
    if (no_sandbox && qgetenv("VORNIC_ENGINE_ZYGOTES") != "keep") add_engine_flags({QByteArray("--no-zygote")});
}

}  // namespace vornic
