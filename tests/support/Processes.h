#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#ifdef _WIN32
#include <process.h>
#include <stdlib.h>
#else
#include <unistd.h>
#endif

namespace ratedesk::test {

// This process's id, for names that tests running side by side keep apart.
inline long processId() {
#ifdef _WIN32
    return static_cast<long>(_getpid());
#else
    return static_cast<long>(::getpid());
#endif
}

// Sets (or, with nothing, removes) an environment variable of this process;
// values are UTF-8.
inline void setEnvironment(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
    const auto wide = [](const std::string& text) {
        return std::filesystem::path(std::u8string(text.begin(), text.end())).wstring();
    };
    // The narrow copy (getenv, libraries) first; the wide one, which alone
    // holds any character, last.
    _putenv_s(name.c_str(), value ? value->c_str() : "");
    _wputenv_s(wide(name).c_str(), value ? wide(*value).c_str() : L"");
#else
    if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name.c_str());
#endif
}

// An environment variable of this process as UTF-8 (on Windows the narrow
// copy holds only what the ANSI code page can say).
inline std::optional<std::string> environmentValue(const std::string& name) {
#ifdef _WIN32
    const std::wstring wideName =
        std::filesystem::path(std::u8string(name.begin(), name.end())).wstring();
    const wchar_t* value = _wgetenv(wideName.c_str());
    if (value == nullptr) return std::nullopt;
    const std::u8string text = std::filesystem::path(value).u8string();
    return std::string(text.begin(), text.end());
#else
    if (const char* value = std::getenv(name.c_str())) return std::string(value);
    return std::nullopt;
#endif
}

// The variables that name the user's folders for settings (ratedesk.ini) and
// for data (the journal), as the system services read them.
#ifdef _WIN32
inline constexpr const char* kConfigVariable = "APPDATA";
inline constexpr const char* kDataVariable = "LOCALAPPDATA";
#else
inline constexpr const char* kConfigVariable = "XDG_CONFIG_HOME";
inline constexpr const char* kDataVariable = "XDG_DATA_HOME";
#endif

// An environment variable set for one scope; the old value comes back at its end.
class ScopedEnvironment {
  public:
    ScopedEnvironment(std::string name, const std::optional<std::string>& value)
        : name_(std::move(name)) {
        previous_ = environmentValue(name_);
        setEnvironment(name_, value);
    }
    ~ScopedEnvironment() { setEnvironment(name_, previous_); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    std::string name_;
    std::optional<std::string> previous_;
};

}  // namespace ratedesk::test
