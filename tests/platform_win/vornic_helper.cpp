// Another application for the Windows tests: it puts formats on the clipboard, holds the clipboard open,
// dumps what the clipboard holds, owns a painted window or a text field, and holds a hotkey.
//
//   vornic_helper set [--owner] [--repeat N] [--alternate-exclude] [--step EVENT] --format ITEM...
//       ITEM is FORMAT=@FILE (the file's bytes), FORMAT=hex:HEX, FORMAT=text:UTF8 (UTF-16 with a NUL)
//       or FORMAT=u32:N (four bytes); FORMAT is a number (13) or a registered name ("PNG").
//       --owner opens the clipboard with a window of this process, which then owns the content.
//       --repeat sets the content N times; --alternate-exclude adds the exclusion marker to every
//       second one; --step waits for the named event between two settings.
//   vornic_helper busy                         holds the clipboard open (with a window of its own)
//   vornic_helper dump DIR [--only N,N]        DIR/formats.txt ("number name" lines) and DIR/N.bin
//   vornic_helper window --rect X,Y,W,H [--edit FILE] [--info FILE]
//       a topmost window painted in four coloured quadrants, or filled with a text field whose text is
//       written to FILE (UTF-8) whenever it changes; --info receives "hwnd N".
//   vornic_helper hotkey MODIFIERS VK          RegisterHotKey for the chord; exit code 3 when refused
//   vornic_helper press CHORD                  types the chord (for example ctrl+alt+v) with SendInput
//
// Common options: --ready EVENT is set once the work is in place; --quit EVENT is waited for (at most
// --timeout ms, 30000 by default) before the program ends. With VORNIC_HELPER_ARGV set, the program
// writes its arguments to that file, one per line, and ends.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "win_text.hpp"

using vornic::from_wide;
using vornic::to_wide;

namespace {

struct Format {
    UINT id = 0;
    std::vector<uint8_t> bytes;
};

struct Options {
    std::wstring command;
    std::vector<std::wstring> positional;
    std::vector<std::wstring> formats;
    std::wstring ready, quit, step, edit_file, info_file, rect, only;
    bool owner = false;
    bool alternate_exclude = false;
    int repeat = 1;
    DWORD timeout_ms = 30000;
};

// The printed number is the thread's last Win32 error, so it tells something only right after a
// failed system call. Exit code 2 stays apart from the 3 of cmd_hotkey.
[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "vornic_helper: %s (error %lu)\n", what.c_str(), GetLastError());
    std::exit(2);
}

std::vector<uint8_t> read_file(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    if (!in) die("cannot read " + from_wide(path));
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::wstring& path, const void* data, size_t size) {
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
    if (!out) die("cannot write " + from_wide(path));
}

// Takes a name that parses to its end as a decimal number as the id itself and registers the rest:
// "13" gives 13, but "13x" stops at the x and is registered whole. Registering an existing name
// returns its existing id, so processes agree on it.
UINT format_id(const std::wstring& name) {
    wchar_t* end = nullptr;
    const unsigned long n = std::wcstoul(name.c_str(), &end, 10);
    if (!name.empty() && end && *end == L'\0') return UINT(n);
    const UINT id = RegisterClipboardFormatW(name.c_str());
    if (id == 0) die("cannot register " + from_wide(name));
    return id;
}

Format parse_format(const std::wstring& item) {
    // The first equals sign splits the item, so the value may hold more: 13=text:a=b sets the text
    // a=b.
    const size_t eq = item.find(L'=');
    if (eq == std::wstring::npos) die("bad format " + from_wide(item));
    Format f{format_id(item.substr(0, eq)), {}};
    const std::wstring value = item.substr(eq + 1);
    if (value.starts_with(L"@")) {
        f.bytes = read_file(value.substr(1));
    } else if (value.starts_with(L"hex:")) {
        const std::string hex = from_wide(value.substr(4));
        // Reads pairs: 0aff gives 0x0a at i = 0 and 0xff at i = 2. Subtracting from size() instead
        // would wrap round for an empty string.
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            f.bytes.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    } else if (value.starts_with(L"text:")) {
        const std::wstring text = value.substr(5);
        const auto* p = reinterpret_cast<const uint8_t*>(text.c_str());
        // The added one takes in the NUL: text:hi gives (2 + 1) * 2 = 6 bytes.
        f.bytes.assign(p, p + (text.size() + 1) * sizeof(wchar_t));
    } else if (value.starts_with(L"u32:")) {
        const uint32_t n = uint32_t(std::wcstoul(value.c_str() + 4, nullptr, 10));
        const auto* p = reinterpret_cast<const uint8_t*>(&n);
        f.bytes.assign(p, p + 4);
    } else {
        die("bad format value " + from_wide(value));
    }
    return f;
}

// The event must already exist, so the controlling program creates it before the helper gets here.
// Null means the option was not given.
HANDLE open_event(const std::wstring& name) {
    if (name.empty()) return nullptr;
    HANDLE h = OpenEventW(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, name.c_str());
    if (!h) die("cannot open event " + from_wide(name));
    return h;
}

void signal_ready(const Options& o) {
    if (HANDLE h = open_event(o.ready)) {
        SetEvent(h);
        CloseHandle(h);
    }
}

// Waits for the quit event while serving this thread's windows.
void wait_for_quit(const Options& o) {
    HANDLE quit = open_event(o.quit);
    if (!quit) return;
    // A fixed end time keeps the limit whole: messages wake the loop, and waiting timeout_ms anew
    // each time would let a steady flow of them put off the end.
    const ULONGLONG deadline = GetTickCount64() + o.timeout_ms;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) break;
        const DWORD r = MsgWaitForMultipleObjects(1, &quit, FALSE, DWORD(deadline - now), QS_ALLINPUT);
        // With one handle, WAIT_OBJECT_0 is the quit event and WAIT_OBJECT_0 + 1 means messages
        // have arrived. The event, a timeout and a failed wait all end the loop.
        if (r != WAIT_OBJECT_0 + 1) break;
        MSG msg;
        // The queue has to be emptied, since the wait above wakes only for messages that arrived
        // after the last look at it.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    CloseHandle(quit);
}

// A message-only window is never shown but can own the clipboard. STATIC is a system class, so
// nothing needs registering.
HWND make_owner_window() {
    HWND w = CreateWindowExW(0, L"STATIC", L"vornic helper owner", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    if (!w) die("cannot create the owner window");
    return w;
}

// OpenClipboard fails while another window has the clipboard open; 200 tries with 5 ms between
// them ride out a hold of about a second.
bool open_clipboard(HWND owner) {
    for (int i = 0; i < 200; ++i) {
        if (OpenClipboard(owner)) return true;
        Sleep(5);
    }
    return false;
}

// Needs the clipboard open and already emptied by this process. Once SetClipboardData succeeds the
// system owns the block, so it must not be freed here.
void put(const Format& f) {
    // SetClipboardData wants movable memory. An empty item still asks for one byte, because a
    // movable block of size zero comes back discarded.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, f.bytes.empty() ? 1 : f.bytes.size());
    if (!h) die("GlobalAlloc");
    if (!f.bytes.empty()) {
        void* p = GlobalLock(h);
        memcpy(p, f.bytes.data(), f.bytes.size());
        GlobalUnlock(h);
    }
    if (!SetClipboardData(f.id, h)) die("SetClipboardData " + std::to_string(f.id));
}

int cmd_set(const Options& o) {
    std::vector<Format> formats;
    // Parsing comes before the clipboard is opened, so a bad item or an unreadable file leaves its
    // content untouched.
    for (const auto& item : o.formats)
        formats.push_back(parse_format(item));
    HWND owner = o.owner ? make_owner_window() : nullptr;
    HANDLE step = open_event(o.step);
    const Format exclude{format_id(L"ExcludeClipboardContentFromMonitorProcessing"), {0}};
    for (int i = 0; i < o.repeat; ++i) {
        // The first setting does not wait: --repeat 3 takes two step signals, before i = 1 and i =
        // 2.
        if (i > 0 && step && WaitForSingleObject(step, o.timeout_ms) != WAIT_OBJECT_0) die("no step signal");
        if (!open_clipboard(owner)) die("OpenClipboard");
        // Emptying hands ownership to the window given to OpenClipboard, so it comes after the
        // open and before the first put.
        if (!EmptyClipboard()) die("EmptyClipboard");
        for (const auto& f : formats)
            put(f);
        // With --repeat 4 the rounds i = 1 and i = 3 carry the marker.
        if (o.alternate_exclude && i % 2 == 1) put(exclude);
        if (!CloseClipboard()) die("CloseClipboard");
    }
    // Ready comes after the last round, so a caller using --step sends its signals before it waits
    // for ready.
    signal_ready(o);
    wait_for_quit(o);
    return 0;
}

int cmd_busy(const Options& o) {
    // With a window, as programs usually open it: wine lets a second opener in when both pass no window.
    if (!open_clipboard(make_owner_window())) die("OpenClipboard");
    // The clipboard stays open from before this signal until the wait ends; nothing empties it, so
    // its content survives.
    signal_ready(o);
    wait_for_quit(o);
    CloseClipboard();
    return 0;
}

std::wstring format_name(UINT id) {
    static const std::map<UINT, std::wstring> standard{{CF_TEXT, L"CF_TEXT"},
                                                       {CF_BITMAP, L"CF_BITMAP"},
                                                       {CF_OEMTEXT, L"CF_OEMTEXT"},
                                                       {CF_DIB, L"CF_DIB"},
                                                       {CF_UNICODETEXT, L"CF_UNICODETEXT"},
                                                       {CF_HDROP, L"CF_HDROP"},
                                                       {CF_LOCALE, L"CF_LOCALE"},
                                                       {CF_DIBV5, L"CF_DIBV5"},
                                                       {CF_METAFILEPICT, L"CF_METAFILEPICT"},
                                                       {CF_PALETTE, L"CF_PALETTE"},
                                                       {CF_ENHMETAFILE, L"CF_ENHMETAFILE"}};
    // Predefined formats have no registered name to look up, hence the table. An id found in
    // neither place is shown by number: 6 becomes #6.
    if (auto it = standard.find(id); it != standard.end()) return it->second;
    wchar_t name[256];
    const int n = GetClipboardFormatNameW(id, name, 256);
    return n > 0 ? std::wstring(name, size_t(n)) : L"#" + std::to_wstring(id);
}

// Formats whose data is a GDI object rather than a memory block.
bool is_gdi_format(UINT id) {
    // CF_METAFILEPICT is a memory block, but one that holds a metafile handle, so its bytes would
    // mean little in a file.
    return id == CF_BITMAP || id == CF_PALETTE || id == CF_ENHMETAFILE || id == CF_METAFILEPICT || id == CF_DSPBITMAP ||
           id == CF_DSPENHMETAFILE || id == CF_DSPMETAFILEPICT;
}

int cmd_dump(const Options& o) {
    if (o.positional.empty()) die("dump needs a folder");
    const std::wstring dir = o.positional[0];
    std::vector<UINT> only;
    // For 13,PNG the first pass takes 13 and moves pos to 3; the second finds no comma, so substr
    // runs to the end and pos becomes the size.
    for (size_t pos = 0; pos < o.only.size();) {
        const size_t comma = o.only.find(L',', pos);
        only.push_back(format_id(o.only.substr(pos, comma - pos)));
        pos = comma == std::wstring::npos ? o.only.size() : comma + 1;
    }
    if (!open_clipboard(nullptr)) die("OpenClipboard");
    std::string listing;
    // Zero starts the enumeration and zero ends it. Listing comes before the filters below, so
    // --only limits the .bin files and not formats.txt.
    for (UINT id = EnumClipboardFormats(0); id != 0; id = EnumClipboardFormats(id)) {
        listing += std::to_string(id) + " " + from_wide(format_name(id)) + "\n";
        if (is_gdi_format(id)) continue;
        if (!only.empty() && std::find(only.begin(), only.end(), id) == only.end()) continue;
        HANDLE h = GetClipboardData(id);
        if (!h) continue;
        const void* p = GlobalLock(h);
        if (!p) continue;
        // GlobalSize may exceed the size asked for at allocation, so a .bin file can end with
        // extra bytes.
        write_file(dir + L"\\" + std::to_wstring(id) + L".bin", p, GlobalSize(h));
        GlobalUnlock(h);
    }
    CloseClipboard();
    write_file(dir + L"\\formats.txt", listing.data(), listing.size());
    signal_ready(o);
    return 0;
}

// Null without --edit and until CreateWindowExW returns in cmd_window; window_proc then skips its
// text field branches.
HWND g_edit = nullptr;
std::wstring g_edit_file;

void save_edit_text() {
    // The count given to GetWindowTextW includes the NUL: for five characters the buffer is 6
    // long, the call returns 5 and resize cuts the NUL off.
    std::wstring text(size_t(GetWindowTextLengthW(g_edit)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(g_edit, text.data(), int(text.size()))));
    const std::string utf8 = from_wide(text);
    write_file(g_edit_file, utf8.data(), utf8.size());
}

LRESULT CALLBACK window_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        // BeginPaint marks the window as painted. Without it WM_PAINT would keep coming and the
        // message loop in wait_for_quit would not run empty.
        HDC dc = BeginPaint(w, &ps);
        RECT r;
        GetClientRect(w, &r);
        // The client rectangle starts at 0,0 and FillRect leaves out the right and bottom edges,
        // so the quadrants meet without overlap: width 101 splits into 50 and 51 columns.
        const LONG mx = r.right / 2, my = r.bottom / 2;
        const struct {
            RECT area;
            COLORREF colour;
        } quadrants[] = {{{0, 0, mx, my}, RGB(0xC0, 0x20, 0x40)},
                         {{mx, 0, r.right, my}, RGB(0x10, 0xA0, 0x30)},
                         {{0, my, mx, r.bottom}, RGB(0x20, 0x40, 0xE0)},
                         {{mx, my, r.right, r.bottom}, RGB(0xF0, 0xE0, 0x10)}};
        for (const auto& q : quadrants) {
            HBRUSH b = CreateSolidBrush(q.colour);
            FillRect(dc, &q.area, b);
            DeleteObject(b);
        }
        EndPaint(w, &ps);
        return 0;
    }
    if (msg == WM_COMMAND && g_edit && HIWORD(wp) == EN_CHANGE) {
        save_edit_text();
        return 0;
    }
    if (msg == WM_SETFOCUS && g_edit) {
        SetFocus(g_edit);
        return 0;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

int cmd_window(const Options& o) {
    int x = 0, y = 0, width = 0, height = 0;
    if (swscanf(o.rect.c_str(), L"%d,%d,%d,%d", &x, &y, &width, &height) != 4) die("bad --rect");
    WNDCLASSW wc{};
    wc.lpfnWndProc = window_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VornicHelperWindow";
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassW(&wc);
    // WS_POPUP without a border makes the client area equal the given rectangle, so the quadrants
    // lie at known screen positions.
    HWND w = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"vornic helper", WS_POPUP, x, y, width, height, nullptr,
                             nullptr, wc.hInstance, nullptr);
    if (!w) die("CreateWindowExW");
    if (!o.edit_file.empty()) {
        g_edit_file = o.edit_file;
        g_edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL, 0, 0, width,
                                 height, w, nullptr, wc.hInstance, nullptr);
        if (!g_edit) die("cannot create the text field");
    }
    ShowWindow(w, SW_SHOW);
    // Has WM_PAINT handled at once instead of from the message loop; GdiFlush below then pushes
    // out batched drawing, both ahead of the ready signal.
    UpdateWindow(w);
    SetForegroundWindow(w);
    if (g_edit) SetFocus(g_edit);
    GdiFlush();
    if (!o.info_file.empty()) {
        const std::string info = "hwnd " + std::to_string(reinterpret_cast<uintptr_t>(w)) + "\n";
        write_file(o.info_file, info.data(), info.size());
    }
    signal_ready(o);
    wait_for_quit(o);
    // The last save creates the file even when nothing was typed. It has to precede DestroyWindow,
    // which takes the text field with it.
    if (g_edit) save_edit_text();
    DestroyWindow(w);
    return 0;
}

int cmd_hotkey(const Options& o) {
    if (o.positional.size() != 2) die("hotkey needs MODIFIERS VK");
    // Base 0 accepts decimal and 0x notation: 3 is MOD_ALT | MOD_CONTROL, and 0x56 is the V key.
    const UINT modifiers = UINT(std::wcstoul(o.positional[0].c_str(), nullptr, 0));
    const UINT vk = UINT(std::wcstoul(o.positional[1].c_str(), nullptr, 0));
    // With no window the chord belongs to this thread, whose queue gets WM_HOTKEY and is emptied
    // by wait_for_quit.
    if (!RegisterHotKey(nullptr, 1, modifiers, vk)) {
        std::fprintf(stderr, "vornic_helper: RegisterHotKey refused (error %lu)\n", GetLastError());
        return 3;
    }
    signal_ready(o);
    wait_for_quit(o);
    UnregisterHotKey(nullptr, 1);
    return 0;
}

// A chord as a user types it: the modifiers down in order, the key down and up, the modifiers up.
int cmd_press(const Options& o) {
    if (o.positional.size() != 1) die("press needs one CHORD");
    std::vector<WORD> keys;
    std::wstring rest = o.positional[0];
    while (!rest.empty()) {
        const size_t plus = rest.find(L'+');
        std::wstring name = rest.substr(0, plus);
        rest = plus == std::wstring::npos ? L"" : rest.substr(plus + 1);
        std::transform(name.begin(), name.end(), name.begin(), [](wchar_t c) { return wchar_t(towlower(c)); });
        // Letters and digits need no table, since their virtual-key codes equal the upper-case
        // ASCII character: v becomes 0x56.
        if (name == L"ctrl")
            keys.push_back(VK_CONTROL);
        else if (name == L"alt")
            keys.push_back(VK_MENU);
        else if (name == L"shift")
            keys.push_back(VK_SHIFT);
        else if (name.size() == 1 && iswalnum(name[0]))
            keys.push_back(WORD(towupper(name[0])));
        else
            die("unknown key " + from_wide(name));
    }
    std::vector<INPUT> inputs;
    auto key = [&inputs](WORD vk, bool up) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        in.ki.wScan = WORD(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
        in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(in);
    };
    for (WORD vk : keys)
        key(vk, false);
    // ctrl+alt+v makes six inputs: ctrl, alt, v down, then v, alt, ctrl up.
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
        key(*it, true);
    // One call keeps other input from slipping in between the strokes; a smaller count than asked
    // means some were not inserted.
    if (SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT)) != inputs.size()) die("SendInput");
    return 0;
}

int dump_arguments(const wchar_t* file, int argc, wchar_t** argv) {
    std::string lines;
    for (int i = 1; i < argc; ++i)
        lines += from_wide(argv[i]) + "\n";
    write_file(file, lines.data(), lines.size());
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Checked before any parsing, so arguments that form no valid command are written out as well.
    if (const wchar_t* file = _wgetenv(L"VORNIC_HELPER_ARGV")) return dump_arguments(file, argc, argv);
    if (argc < 2) die("no command");
    Options o;
    o.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::wstring a = argv[i];
        // Moves the loop's own i forward through the reference: for --repeat 3 at i = 2 it returns
        // argv[3], and the loop goes on at 4.
        auto value = [&]() -> std::wstring {
            if (i + 1 >= argc) die("missing value after " + from_wide(a));
            return argv[++i];
        };
        if (a == L"--owner")
            o.owner = true;
        else if (a == L"--alternate-exclude")
            o.alternate_exclude = true;
        else if (a == L"--repeat")
            o.repeat = std::stoi(value());
        else if (a == L"--format")
            o.formats.push_back(value());
        else if (a == L"--ready")
            o.ready = value();
        else if (a == L"--quit")
            o.quit = value();
        else if (a == L"--step")
            o.step = value();
        else if (a == L"--timeout")
            o.timeout_ms = DWORD(std::stoul(value()));
        else if (a == L"--rect")
            o.rect = value();
        else if (a == L"--edit")
            o.edit_file = value();
        else if (a == L"--info")
            o.info_file = value();
        else if (a == L"--only")
            o.only = value();
        else
            o.positional.push_back(a);
    }
    if (o.command == L"set") return cmd_set(o);
    if (o.command == L"busy") return cmd_busy(o);
    if (o.command == L"dump") return cmd_dump(o);
    if (o.command == L"window") return cmd_window(o);
    if (o.command == L"hotkey") return cmd_hotkey(o);
    if (o.command == L"press") return cmd_press(o);
    die("unknown command " + from_wide(o.command));
}
