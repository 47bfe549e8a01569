// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <shlobj.h>
// clang-format on
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>
#include <system_error>
#include <utility>

#include "app/system/SystemServices.h"

namespace ratedesk {

namespace {

// Converts in two calls, the first only measuring. With length -1 the size counts the terminator,
// so 0 means failure and 1 an empty text; both give an empty string.
std::string utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string out(static_cast<std::size_t>(size - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring wide(const char* text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (size <= 1) return {};
    std::wstring out(static_cast<std::size_t>(size - 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), size);
    return out;
}

// The variable the user's session sets, else the shell's known folder.
std::filesystem::path userFolder(const char* variable, REFKNOWNFOLDERID folder) {
    if (const auto set = environmentVariable(variable); set && !set->empty())
        return std::filesystem::path(std::u8string(set->begin(), set->end()));
    PWSTR known = nullptr;
    std::filesystem::path result;
    if (SHGetKnownFolderPath(folder, 0, nullptr, &known) == S_OK) result = known;
    // The shell wants this freed whether or not the call succeeded; a null pointer is fine here.
    CoTaskMemFree(known);
    return result;
}

}  // namespace

FileLock::FileLock(const std::filesystem::path& file) {
    // Sharing is wide open so that a second process can open the file too and then waits in
    // LockFileEx, instead of failing here with a sharing violation.
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                "cannot open " + file.string());
    OVERLAPPED whole{};
    // Without LOCKFILE_FAIL_IMMEDIATELY this blocks until the lock is free. It covers one byte at
    // offset 0, which may lie past the end, so a newly created empty file can be locked as well.
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &whole)) {
        // Read before CloseHandle can change it. The destructor does not run after a throw here,
        // so the handle is closed by hand.
        const DWORD error = GetLastError();
        CloseHandle(handle);
        throw std::system_error(static_cast<int>(error), std::system_category(),
                                "cannot lock " + file.string());
    }
    handle_ = reinterpret_cast<std::intptr_t>(handle);
}

FileLock::~FileLock() { CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

// Asks Windows for the message and trims its ending, so "Access is denied.\r\n" becomes "Access is
// denied". A code without a message, say 99999, gives "system error 99999".
std::string systemErrorText(long code) {
    std::array<wchar_t, 512> text{};
    const DWORD size = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, static_cast<DWORD>(code), 0, text.data(),
                                      static_cast<DWORD>(text.size()), nullptr);
    std::string said = size == 0 ? std::string() : utf8(text.data());
    while (!said.empty() &&
           (said.back() == '\n' || said.back() == '\r' || said.back() == ' ' || said.back() == '.'))
        said.pop_back();
    return said.empty() ? "system error " + std::to_string(code) : said;
}

std::vector<InterfaceAddress> networkInterfaces() {
    ULONG size = 16 * 1024;
    std::unique_ptr<char[]> buffer;
    // Starts as an overflow only so that the loop is entered. On a real overflow the call puts the
    // needed size into size, and the next attempt allocates that much; adapters may be added in
    // between, hence several attempts.
    ULONG status = ERROR_BUFFER_OVERFLOW;
    for (int attempt = 0; attempt < 4 && status == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer = std::make_unique<char[]>(size);
        status = GetAdaptersAddresses(
            AF_UNSPEC, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
            nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.get()), &size);
    }
    if (status != NO_ERROR) return {};
    std::vector<InterfaceAddress> result;
    // The adapters form a linked list inside buffer, so whatever is kept must be copied out before
    // the buffer goes.
    for (auto* adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.get());
         adapter != nullptr; adapter = adapter->Next) {
        InterfaceAddress nic{
            adapter->AdapterName, {}, adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK};
        for (ULONG i = 0; i < adapter->PhysicalAddressLength && i < 8; ++i) {
            char octet[4];
            // The first octet has no colon: bytes 02 and 1A give "02:1A". A colon, two digits and
            // the terminator fill octet exactly.
            std::snprintf(octet, sizeof octet, i ? ":%02X" : "%02X", adapter->PhysicalAddress[i]);
            nic.hardwareAddress += octet;
        }
        result.push_back(std::move(nic));
    }
    return result;
}

std::optional<std::string> environmentVariable(const char* name) {
    // The wide environment keeps characters that the process's code page cannot express; utf8 then
    // copies the value out of the C library's own storage.
    const wchar_t* value = _wgetenv(wide(name).c_str());
    if (value == nullptr) return std::nullopt;
    return utf8(value);
}

std::filesystem::path userConfigFolder() { return userFolder("APPDATA", FOLDERID_RoamingAppData); }

std::filesystem::path userDataFolder() { return userFolder("LOCALAPPDATA", FOLDERID_LocalAppData); }

std::vector<std::string> programArguments(int argc, char** argv) {
    int count = 0;
    // Parses the wide command line, since argv holds it converted to the process's code page. The
    // array and its strings are one block, released with LocalFree; argv serves only if the
    // parsing fails.
    std::unique_ptr<LPWSTR, decltype(&LocalFree)> wideArgs(
        CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
    if (!wideArgs) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) args.push_back(utf8(wideArgs.get()[i]));
    return args;
}

void useBinaryStandardStreams() {
    // The desktop program may have no standard streams at all.
    for (FILE* stream : {stdout, stderr})
        if (_fileno(stream) >= 0) _setmode(_fileno(stream), _O_BINARY);
}

namespace {

// Hands a console whole characters: the C library writes an unbuffered
// stream a byte at a time, and a console decodes each write alone, so a
// character of two or more bytes would come out as two wrong ones.
class ConsoleBuffer : public std::streambuf {
  public:
    explicit ConsoleBuffer(HANDLE console) : console_(console) {
        setp(bytes_.data(), bytes_.data() + bytes_.size());
    }
    // Writes even an unfinished character, as no more bytes can come.
    ~ConsoleBuffer() override { writeOut(true); }

  protected:
    // Called when the buffer is full. writeOut keeps back at most three bytes, so there is room
    // for c afterwards.
    int_type overflow(int_type c) override {
        writeOut();
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
        return c;
    }
    // cerr flushes after each insertion, so this may run in the middle of a character; its first
    // bytes then stay in the buffer.
    int sync() override {
        writeOut();
        return 0;
    }

  private:
    // Everything up to the last whole character, whose unfinished bytes
    // wait for the rest; at the end everything.
    void writeOut(bool all = false) {
        const std::size_t held = static_cast<std::size_t>(pptr() - pbase());
        std::size_t whole = held;
        // Steps back from the end to the last lead byte. After E2 82 the lead is two back but
        // announces three bytes, so both wait; once AC arrives, length equals back and everything
        // goes out.
        for (std::size_t back = 1; !all && back <= 3 && back <= held; ++back) {
            const auto byte = static_cast<unsigned char>(bytes_[held - back]);
            if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
            const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            if (length > back) whole = held - back;
            break;
        }
        if (whole > 0) {
            const int size = static_cast<int>(whole);
            const int units = MultiByteToWideChar(CP_UTF8, 0, bytes_.data(), size, nullptr, 0);
            std::wstring text(static_cast<std::size_t>(units), L'\0');
            MultiByteToWideChar(CP_UTF8, 0, bytes_.data(), size, text.data(), units);
            DWORD written = 0;
            WriteConsoleW(console_, text.data(), static_cast<DWORD>(text.size()), &written,
                          nullptr);
        }
        std::copy(bytes_.data() + whole, bytes_.data() + held, bytes_.data());
        setp(bytes_.data(), bytes_.data() + bytes_.size());
        // setp put the write position back to the start; this moves it behind the bytes kept, so
        // that the next ones join them.
        pbump(static_cast<int>(held - whole));
    }

    // Comes from GetStdHandle and is not closed here.
    HANDLE console_;
    std::array<char, 4096> bytes_{};
};

}  // namespace

// Holds what the destructor needs to put the streams back, and owns the buffers they write to
// meanwhile.
struct ConsoleText::Streams {
    struct Redirected {
        std::ostream& stream;
        std::streambuf* before;
        std::unique_ptr<ConsoleBuffer> buffer;
    };
    std::vector<Redirected> redirected;
    UINT codePageBefore = 0;
};

ConsoleText::ConsoleText() : streams_(std::make_unique<Streams>()) {
    // Zero without a console (the desktop program, or output into a pipe).
    streams_->codePageBefore = GetConsoleOutputCP();
    if (streams_->codePageBefore != 0) SetConsoleOutputCP(CP_UTF8);
    const std::pair<std::ostream*, DWORD> standard[] = {{&std::cout, STD_OUTPUT_HANDLE},
                                                        {&std::cerr, STD_ERROR_HANDLE}};
    for (const auto& [stream, which] : standard) {
        const HANDLE handle = GetStdHandle(which);
        DWORD mode = 0;
        // GetConsoleMode succeeds only for a console, so a stream sent to a file or pipe keeps its
        // own buffer and its bytes unchanged.
        if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode))
            continue;
        // What writes to the C stream directly goes out in whole pieces too.
        std::setvbuf(which == STD_OUTPUT_HANDLE ? stdout : stderr, nullptr, _IOFBF, 1 << 16);
        auto buffer = std::make_unique<ConsoleBuffer>(handle);
        std::streambuf* before = stream->rdbuf(buffer.get());
        streams_->redirected.push_back({*stream, before, std::move(buffer)});
    }
}

// Flushes while the console buffer is still in place, then restores the old one. The buffers die
// with streams_ after this body, and cout and cerr outlive them, so they must not point there any
// longer.
ConsoleText::~ConsoleText() {
    for (Streams::Redirected& r : streams_->redirected) {
        r.stream.flush();
        r.stream.rdbuf(r.before);
    }
    if (streams_->codePageBefore != 0) SetConsoleOutputCP(streams_->codePageBefore);
}

std::filesystem::path installedDataFolder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        // A truncated path returns the full buffer size, so only a smaller length is a complete
        // one; otherwise the buffer doubles, 260 to 520 characters and on. The result is the
        // program's own folder.
        if (length < buffer.size()) return std::filesystem::path(buffer.data()).parent_path();
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace ratedesk
