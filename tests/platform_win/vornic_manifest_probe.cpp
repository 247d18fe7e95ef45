// What the manifest changes in the running process, as the process itself sees it:
//   acp N          the active code page of the narrow calls (65001 with the manifest's UTF-8)
//   dpi N          the thread's DPI awareness (2: per monitor)
//   narrow-create  1 when a file named in UTF-8 through the narrow CreateFileA lands under its real name
//   vornic_manifest_probe DIR
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
    std::printf("acp %u\n", GetACP());
    std::printf("dpi %d\n", int(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext())));
    if (argc > 1) {
        // "Журнал ✓" in UTF-8, as narrow code hands it to the system; with any other code page the
        // file gets a garbled name.
        const int size = WideCharToMultiByte(CP_UTF8, 0, argv[1], -1, nullptr, 0, nullptr, nullptr);
        std::string dir(size_t(size > 0 ? size - 1 : 0), '\0');
        WideCharToMultiByte(CP_UTF8, 0, argv[1], -1, dir.data(), size, nullptr, nullptr);
        const std::string name = dir + "\\\xd0\x96\xd1\x83\xd1\x80\xd0\xbd\xd0\xb0\xd0\xbb \xe2\x9c\x93.txt";
        HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        const std::wstring wide = std::wstring(argv[1]) + L"\\\u0416\u0443\u0440\u043d\u0430\u043b \u2713.txt";
        std::printf("narrow-create %d\n", GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES ? 1 : 0);
    }
    return 0;
}
