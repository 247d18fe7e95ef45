#pragma once

#include <QByteArray>
#include <QList>

namespace vornic {

// The web engine's own switches for the program's pages. A prepared page waits unseen for its window
// to be opened; the engine would otherwise treat it as a background tab, slowing its timers to one
// wake-up a second and lowering its process's priority, so that a page taken into use would still be
// waiting for its first answer long after the shortcut. And all pages share one renderer process: a page
// taken into use then works in a process whose memory has been touched before, instead of a fresh
// process that pays a page fault for every page of the frame's buffers (about 50 ms of the overlay's
// opening on a virtual machine), and the program keeps one renderer instead of one per page. The
// renderer's scripts get `gc`, so that the shell can have a closed page's garbage collected at once.
QByteArray with_engine_flags(const QByteArray& existing);

// Puts the switches into the environment the web engine reads at its start (before QApplication).
void set_engine_flags();

// The flags appended to existing, each once, after what is there.
QByteArray with_flags(const QByteArray& existing, const QList<QByteArray>& flags);
void add_engine_flags(const QList<QByteArray>& flags);

// Without its sandbox (as root) the engine starts its renderers itself instead of from two zygote
// processes that would otherwise wait, idle, for the whole session (--no-zygote, which the engine
// accepts only without the sandbox). VORNIC_ENGINE_ZYGOTES=keep keeps them, as under the sandbox. Call
// after the sandbox has been decided.
void drop_zygotes_without_sandbox();

}  // namespace vornic
