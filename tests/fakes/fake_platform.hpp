#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <vector>

#include "fakes/journal.hpp"
#include "ports/autostart.hpp"
#include "ports/folders.hpp"
#include "ports/hotkeys.hpp"
#include "ports/input.hpp"
#include "ports/random.hpp"
#include "ports/screens.hpp"
#include "ports/threads.hpp"

namespace vornic::testing {

// A configured error text as a seam's answer.
inline OsStatus status_of(const std::optional<std::string>& error) {
    if (error) return os_error(*error);
    return {};
}

class FakeInput : public Input {
public:
    std::optional<WindowHandle> foreground_window() override {
        std::lock_guard lock(mutex_);
        record("foreground_window");
        return foreground;
    }
    bool set_foreground(WindowHandle w) override {
        std::lock_guard lock(mutex_);
        record("set_foreground:" + std::to_string(w));
        return set_foreground_ok;
    }
    std::vector<std::string> window_class(WindowHandle) override {
        std::lock_guard lock(mutex_);
        return target_class;
    }
    // Ctrl+V is recorded as "paste", any other chord with its text.
    OsStatus send_paste_chord(PasteChord chord) override {
        std::lock_guard lock(mutex_);
        record(chord == PasteChord::CtrlV ? std::string("paste") : "paste:" + std::string(paste_chord_text(chord)));
        return status_of(paste_error);
    }
    std::mutex mutex_;
    std::vector<std::string> calls;
    std::optional<WindowHandle> foreground = 0x1234;
    bool set_foreground_ok = true;
    std::optional<std::string> paste_error;
    std::vector<std::string> target_class;
    Journal* journal = nullptr;

private:
    void record(std::string call) {
        note(journal, call);
        calls.push_back(std::move(call));
    }
};

// Keeps the registered accelerators; a combination listed in `taken` fails as if another program held it.
class FakeHotkeys : public HotkeyRegistrar {
public:
    OsStatus unregister_all() override {
        std::lock_guard lock(mutex_);
        record("unregister_all");
        if (unregister_error) return os_error(*unregister_error);
        registered.clear();
        return {};
    }
    OsStatus register_hotkey(const std::string& accel, std::function<void(HotkeyState)> handler) override {
        std::lock_guard lock(mutex_);
        record("register:" + accel);
        for (const auto& t : taken)
            if (t == accel) return os_error("HotKey already registered");
        registered[accel] = std::move(handler);
        return {};
    }
    void press(const std::string& accel, HotkeyState s = HotkeyState::Pressed) {
        std::function<void(HotkeyState)> h;
        {
            std::lock_guard lock(mutex_);
            auto it = registered.find(accel);
            if (it == registered.end()) return;
            h = it->second;
        }
        h(s);
    }
    std::mutex mutex_;
    std::vector<std::string> calls;
    std::vector<std::string> taken;
    std::optional<std::string> unregister_error;
    std::map<std::string, std::function<void(HotkeyState)>> registered;
    Journal* journal = nullptr;

private:
    void record(std::string call) {
        note(journal, call);
        calls.push_back(std::move(call));
    }
};

class FakeAutostart : public Autostart {
public:
    OsStatus set_enabled(bool on) override {
        std::lock_guard lock(mutex_);
        calls.push_back(on);
        note(journal, on ? "autostart:on" : "autostart:off");
        if (error) return os_error(*error);
        enabled = on;
        return {};
    }
    bool disabled_by_user() const override { return user_disabled; }
    std::mutex mutex_;
    std::vector<bool> calls;
    bool enabled = false;
    bool user_disabled = false;  // what the system's startup list says
    std::optional<std::string> error;
    Journal* journal = nullptr;
};

class FakeScreens : public Screens {
public:
    OsResult<Point> pointer_position() override {
        std::lock_guard lock(mutex_);
        if (!pointer) return os_error("pointer position not available");
        return *pointer;
    }
    std::optional<Monitor> monitor_at(Point p) override {
        std::lock_guard lock(mutex_);
        for (const auto& m : monitors)
            if (p.x >= m.rect.x && p.y >= m.rect.y && p.x < m.rect.x + m.rect.width && p.y < m.rect.y + m.rect.height)
                return m;
        return std::nullopt;
    }
    std::optional<Monitor> primary_monitor() override {
        std::lock_guard lock(mutex_);
        if (!primary || *primary >= monitors.size()) return std::nullopt;
        return monitors[*primary];
    }
    std::mutex mutex_;
    std::optional<Point> pointer = Point{100, 100};
    std::vector<Monitor> monitors{Monitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0}};
    std::optional<size_t> primary = 0;  // index into monitors
};

// Fills the grabbed rectangle with a recognisable gradient.
class FakeGrabber : public ScreenGrabber {
public:
    using ScreenGrabber::grab;
    OsResult<RgbaImage> grab(const Rect& r, std::vector<uint8_t> buffer) override {
        std::lock_guard lock(mutex_);
        grabs.push_back(r);
        note(journal, "grab:" + std::to_string(r.width) + "x" + std::to_string(r.height));
        handed.push_back(buffer.size());
        if (error) return std::unexpected(*error);
        RgbaImage img{static_cast<uint32_t>(r.width), static_cast<uint32_t>(r.height), std::move(buffer)};
        img.pixels.resize(size_t(r.width) * r.height * 4);
        for (size_t i = 0; i < img.pixels.size(); i += 4) {
            img.pixels[i] = uint8_t(i / 4);
            img.pixels[i + 1] = uint8_t(i / 8);
            img.pixels[i + 2] = 0x40;
            img.pixels[i + 3] = alpha;
        }
        return img;
    }
    void give_back_memory() override { ++given_back; }
    std::mutex mutex_;
    std::vector<Rect> grabs;
    size_t given_back = 0;  // calls of give_back_memory
    // The size of the buffer each grab was handed to write into (0: none).
    std::vector<size_t> handed;
    std::optional<std::string> error;
    uint8_t alpha = 255;
    Journal* journal = nullptr;
};

// Per-user folders below one temporary root.
class FakeFolders : public Folders {
public:
    explicit FakeFolders(std::filesystem::path root) : root_(std::move(root)) {}
    OsResult<std::filesystem::path> local_data() override { return pick("local"); }
    OsResult<std::filesystem::path> roaming_config() override { return pick("roaming"); }
    OsResult<std::filesystem::path> pictures() override { return pick("pictures"); }
    OsResult<std::filesystem::path> log_dir() override { return pick("logs"); }
    std::map<std::string, std::string> errors;           // folder name -> error text
    std::map<std::string, std::filesystem::path> paths;  // folder name -> a folder of the test's choice

private:
    OsResult<std::filesystem::path> pick(const std::string& name) {
        if (auto it = errors.find(name); it != errors.end()) return std::unexpected(it->second);
        if (auto it = paths.find(name); it != paths.end()) return it->second;
        return root_ / name;
    }
    std::filesystem::path root_;
};

class FakeLauncher : public Launcher {
public:
    OsStatus open_folder(const std::filesystem::path& f) override {
        std::lock_guard lock(mutex_);
        opened.push_back(f);
        note(journal, "open_folder");
        return status_of(error);
    }
    std::mutex mutex_;
    std::vector<std::filesystem::path> opened;
    std::optional<std::string> error;
    Journal* journal = nullptr;
};

// Deterministic bytes: a counter, so consecutive ids differ.
class FakeRandom : public Random {
public:
    std::array<uint8_t, 16> bytes16() override {
        std::lock_guard lock(mutex_);
        std::array<uint8_t, 16> b{};
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = uint8_t(counter * 16 + i);
        // The last four bytes carry the whole counter so ids stay distinct past 16 calls.
        for (size_t i = 0; i < 4; ++i)
            b[12 + i] = uint8_t(uint32_t(counter) >> (8 * i));
        ++counter;
        return b;
    }
    std::mutex mutex_;
    int counter = 0;
};

// Keeps every spawned body until the test runs it: on the test's own thread (run_next, run_all) or on a
// thread the test starts and joins (take_next). Nothing runs behind the test's back, so no thread can
// outlive the state it holds. Spawn requests and thread names are recorded.
class FakeThreads : public Threads {
public:
    OsStatus spawn(const std::string& name, std::function<void()> body) override {
        std::lock_guard lock(mutex_);
        spawned.push_back(name);
        note(journal, "spawn:" + name);
        if (spawn_error) return os_error(*spawn_error);
        queue_.push_back(std::move(body));
        return {};
    }
    void name_current(const std::string& name) override {
        std::lock_guard lock(mutex_);
        names.push_back(name);
        named_.notify_all();
    }
    // Waits until at least `count` threads have named themselves; false when the timeout passes first.
    bool wait_for_names(size_t count, std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return named_.wait_for(lock, timeout, [&] { return names.size() >= count; });
    }

    // The oldest waiting body, out of the queue; an empty function when none waits.
    std::function<void()> take_next() {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) return {};
        auto body = std::move(queue_.front());
        queue_.pop_front();
        return body;
    }
    // Runs the oldest waiting body on the calling thread; false when none waits.
    bool run_next() {
        auto body = take_next();
        if (!body) return false;
        body();
        return true;
    }
    // Runs waiting bodies, also those they spawn, until none is left; how many ran.
    size_t run_all() {
        size_t ran = 0;
        while (run_next())
            ++ran;
        return ran;
    }
    size_t pending() {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }

    std::mutex mutex_;
    std::vector<std::string> spawned;
    std::vector<std::string> names;
    std::condition_variable named_;
    std::optional<std::string> spawn_error;
    Journal* journal = nullptr;

private:
    std::deque<std::function<void()>> queue_;
};

}  // namespace vornic::testing
