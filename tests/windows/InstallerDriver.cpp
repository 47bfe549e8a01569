// Drives the interactive installer as a user would, through the windows
// Windows gives its pages, and tells the script that runs it where it is:
//   installer_driver.exe STEP... -- [SETUP.EXE [ARGUMENTS...]]
// starts SETUP.EXE, takes the steps in order, then waits for the installer
// to end, prints "done CODE" and exits with its exit code CODE (without
// SETUP.EXE: takes the steps, exit code 0). The steps:
//   page:TEXT    until one of the installer's windows shows TEXT
//   click:TEXT   presses the installer's shown, enabled button TEXT (& ignored)
//   sync:NAME    prints "NAME WINDOW" and waits for a line on standard
//                input, so that the script can look (a screenshot, the
//                files); WINDOW is the X window (wine's __wine_x11_whole_window)
//                of the top-level window the last step found, else 0
//   window:TITLE until a window titled TITLE is shown (another program's)
//   close:TITLE  asks the window titled TITLE to close, as its close button
//                does, and waits until its program has ended
// A step that cannot be taken (the installer ended first, nothing shown
// within two minutes: a hang, not a measure) fails with exit code 100.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

namespace {

std::wstring withoutAmpersands(std::wstring text) {
    std::erase(text, L'&');
    return text;
}

std::wstring textOf(HWND hwnd) {
    wchar_t text[512] = {};
    GetWindowTextW(hwnd, text, 512);
    return text;
}

struct Search {
    DWORD process = 0;  // 0: any process's windows
    std::function<bool(HWND)> fits;
    HWND found = nullptr;
};

BOOL CALLBACK childFits(HWND hwnd, LPARAM param) {
    auto& search = *reinterpret_cast<Search*>(param);
    if (!IsWindowVisible(hwnd) || !search.fits(hwnd)) return TRUE;
    search.found = hwnd;
    return FALSE;
}

BOOL CALLBACK topLevelFits(HWND hwnd, LPARAM param) {
    auto& search = *reinterpret_cast<Search*>(param);
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    if (!IsWindowVisible(hwnd) || (search.process != 0 && process != search.process)) return TRUE;
    if (search.fits(hwnd)) {
        search.found = hwnd;
        return FALSE;
    }
    EnumChildWindows(hwnd, childFits, param);
    return search.found == nullptr;
}

[[noreturn]] void fail(const std::wstring& why) {
    std::fwprintf(stderr, L"installer_driver: %ls\n", why.c_str());
    std::exit(100);
}

// The first shown window (a top-level one or one inside) that fits, looked
// for every 50 ms until it shows (as xdotool's --sync looks); the limit ends
// a hang.
HWND waitFor(HANDLE installer, DWORD process, const std::function<bool(HWND)>& fits,
             const std::wstring& what) {
    const ULONGLONG limit = GetTickCount64() + 120000;
    for (;;) {
        Search search{.process = process, .fits = fits};
        EnumWindows(topLevelFits, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr) return search.found;
        if (installer != nullptr && WaitForSingleObject(installer, 0) == WAIT_OBJECT_0)
            fail(L"the installer ended before " + what);
        if (GetTickCount64() > limit) fail(L"nothing showed " + what + L" within two minutes");
        WaitForSingleObject(installer != nullptr ? installer : GetCurrentProcess(), 50);
    }
}

std::wstring argument(const wchar_t* step, const wchar_t* name) {
    const std::size_t length = std::wcslen(name);
    if (std::wcsncmp(step, name, length) != 0) return {};
    return step + length;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    int separator = 1;
    while (separator < argc && std::wcscmp(argv[separator], L"--") != 0) ++separator;
    if (separator >= argc)
        fail(L"usage: installer_driver.exe STEP... -- [SETUP.EXE [ARGUMENTS...]]");
    std::wstring command;
    for (int i = separator + 1; i < argc; ++i) {
        if (!command.empty()) command += L' ';
        // Quoted only where needed: NSIS takes /D= unquoted.
        const std::wstring word = argv[i];
        command += word.find(L' ') == std::wstring::npos ? word : L'"' + word + L'"';
    }
    HANDLE installer = nullptr;
    DWORD process = 0;
    if (!command.empty()) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started{};
        std::vector<wchar_t> line(command.begin(), command.end());
        line.push_back(0);
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &started))
            fail(L"cannot start " + command);
        CloseHandle(started.hThread);
        installer = started.hProcess;
        process = started.dwProcessId;
    }

    HWND found = nullptr;
    for (int i = 1; i < separator; ++i) {
        const wchar_t* step = argv[i];
        if (const std::wstring text = argument(step, L"page:"); !text.empty()) {
            found = waitFor(
                installer, process,
                [&](HWND hwnd) { return textOf(hwnd).find(text) != std::wstring::npos; },
                L"\"" + text + L"\"");
        } else if (const std::wstring label = argument(step, L"click:"); !label.empty()) {
            const HWND button = waitFor(
                installer, process,
                [&](HWND hwnd) {
                    wchar_t kind[32] = {};
                    GetClassNameW(hwnd, kind, 32);
                    return _wcsicmp(kind, L"Button") == 0 && IsWindowEnabled(hwnd) &&
                           withoutAmpersands(textOf(hwnd)) == label;
                },
                L"the button \"" + label + L"\"");
            found = button;
            PostMessageW(button, BM_CLICK, 0, 0);
        } else if (const std::wstring name = argument(step, L"sync:"); !name.empty()) {
            const HWND top = found != nullptr ? GetAncestor(found, GA_ROOT) : nullptr;
            const auto window = reinterpret_cast<unsigned long long>(
                top != nullptr ? GetPropW(top, L"__wine_x11_whole_window") : nullptr);
            std::fwprintf(stdout, L"%ls 0x%llx\n", name.c_str(), window);
            std::fflush(stdout);
            char answer[64];
            if (std::fgets(answer, sizeof answer, stdin) == nullptr)
                fail(L"no answer after " + name);
        } else if (const std::wstring title = argument(step, L"window:"); !title.empty()) {
            waitFor(
                nullptr, 0,
                [&](HWND hwnd) { return GetParent(hwnd) == nullptr && textOf(hwnd) == title; },
                L"a window \"" + title + L"\"");
        } else if (const std::wstring closed = argument(step, L"close:"); !closed.empty()) {
            const HWND window = waitFor(
                nullptr, 0,
                [&](HWND hwnd) { return GetParent(hwnd) == nullptr && textOf(hwnd) == closed; },
                L"a window \"" + closed + L"\"");
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            const HANDLE program = OpenProcess(SYNCHRONIZE, FALSE, owner);
            if (program == nullptr) fail(L"cannot wait for the program of \"" + closed + L"\"");
            PostMessageW(window, WM_CLOSE, 0, 0);
            if (WaitForSingleObject(program, 120000) != WAIT_OBJECT_0)
                fail(L"the program of \"" + closed + L"\" did not end within two minutes");
            CloseHandle(program);
        } else {
            fail(std::wstring(L"unknown step ") + step);
        }
    }
    DWORD code = 0;
    if (installer != nullptr) {
        WaitForSingleObject(installer, INFINITE);
        GetExitCodeProcess(installer, &code);
    }
    // Said too, for a script that cannot wait for the end of this output: a
    // program the installer started holds it open.
    std::fwprintf(stdout, L"done %lu\n", code);
    std::fflush(stdout);
    return static_cast<int>(code);
}
