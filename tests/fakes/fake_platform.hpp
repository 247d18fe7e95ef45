#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/autostart.hpp"
#include "platform/folders.hpp"
#include "platform/hotkeys.hpp"
#include "platform/input.hpp"
#include "platform/screens.hpp"

namespace vornic::testing {

class FakeInput : public Input {
public:
    std::optional<WindowHandle> foreground_window() override {
        std::lock_guard lock(mutex_);
        calls.push_back("foreground_window");
        return foreground;
    }
    bool set_foreground(WindowHandle w) override {
        std::lock_guard lock(mutex_);
        calls.push_back("set_foreground:" + std::to_string(w));
        return set_foreground_ok;
    }
    std::optional<std::string> send_paste_chord() override {
        std::lock_guard lock(mutex_);
        calls.push_back("paste");
        return paste_error;
    }
    std::mutex mutex_;
    std::vector<std::string> calls;
    std::optional<WindowHandle> foreground = 0x1234;
    bool set_foreground_ok = true;
    std::optional<std::string> paste_error;
};

// Keeps the registered accelerators; a combination listed in `taken` fails as if another program held it.
class FakeHotkeys : public HotkeyRegistrar {
public:
    std::optional<std::string> unregister_all() override {
        std::lock_guard lock(mutex_);
        calls.push_back("unregister_all");
        if (unregister_error) return unregister_error;
        registered.clear();
        return std::nullopt;
    }
    std::optional<std::string> register_hotkey(const std::string& accel,
                                               std::function<void(HotkeyState)> handler) override {
        std::lock_guard lock(mutex_);
        calls.push_back("register:" + accel);
        for (const auto& t : taken)
            if (t == accel) return "HotKey already registered";
        registered[accel] = std::move(handler);
        return std::nullopt;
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
};

class FakeAutostart : public Autostart {
public:
    std::optional<std::string> set_enabled(bool on) override {
        std::lock_guard lock(mutex_);
        calls.push_back(on);
        if (error) return error;
        enabled = on;
        return std::nullopt;
    }
    std::mutex mutex_;
    std::vector<bool> calls;
    bool enabled = false;
    std::optional<std::string> error;
};

class FakeScreens : public Screens {
public:
    std::optional<Point> pointer_position() override {
        std::lock_guard lock(mutex_);
        return pointer;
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
    std::expected<RgbaImage, std::string> grab(const Rect& r) override {
        std::lock_guard lock(mutex_);
        grabs.push_back(r);
        if (error) return std::unexpected(*error);
        RgbaImage img{static_cast<uint32_t>(r.width), static_cast<uint32_t>(r.height), {}};
        img.pixels.resize(size_t(r.width) * r.height * 4);
        for (size_t i = 0; i < img.pixels.size(); i += 4) {
            img.pixels[i] = uint8_t(i / 4);
            img.pixels[i + 1] = uint8_t(i / 8);
            img.pixels[i + 2] = 0x40;
            img.pixels[i + 3] = alpha;
        }
        return img;
    }
    std::mutex mutex_;
    std::vector<Rect> grabs;
    std::optional<std::string> error;
    uint8_t alpha = 255;
};

// Per-user folders below one temporary root.
class FakeFolders : public Folders {
public:
    explicit FakeFolders(std::filesystem::path root) : root_(std::move(root)) {}
    std::expected<std::filesystem::path, std::string> local_data() override { return pick("local"); }
    std::expected<std::filesystem::path, std::string> roaming_config() override { return pick("roaming"); }
    std::expected<std::filesystem::path, std::string> pictures() override { return pick("pictures"); }
    std::expected<std::filesystem::path, std::string> log_dir() override { return pick("logs"); }
    std::map<std::string, std::string> errors;  // folder name -> error text

private:
    std::expected<std::filesystem::path, std::string> pick(const std::string& name) {
        if (auto it = errors.find(name); it != errors.end()) return std::unexpected(it->second);
        return root_ / name;
    }
    std::filesystem::path root_;
};

class FakeLauncher : public Launcher {
public:
    std::optional<std::string> open_folder(const std::filesystem::path& f) override {
        std::lock_guard lock(mutex_);
        opened.push_back(f);
        return error;
    }
    std::mutex mutex_;
    std::vector<std::filesystem::path> opened;
    std::optional<std::string> error;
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

}  // namespace vornic::testing
