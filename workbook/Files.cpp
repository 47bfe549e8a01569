/*
 * Rewrites a Windows path into its extended-length form by text alone, without asking the file
 * system. Paths that must stay as they are leave first; the rest are made absolute against the
 * current folder, split into a root (a drive or a share) and what follows, and rebuilt with the
 * dot components resolved. For example, "..\b/./c" in "C:\x\y" becomes "\\?\C:\x\b\c".
 */
#include "workbook/Files.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace ratedesk::workbook {

namespace {

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool isDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// ASCII letters only and independent of the locale, which is enough for drive letters and device
// names.
wchar_t upper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c; }

bool hasDrive(std::wstring_view path) {
    return path.size() >= 2 && isDriveLetter(path[0]) && path[1] == L':';
}

// Windows opens these devices under the name in any folder ("C:\x\nul.txt").
bool namesDevice(std::wstring_view path) {
    std::size_t start = path.size();
    while (start > 0 && !isSeparator(path[start - 1]) && path[start - 1] != L':') --start;
    std::wstring_view name = path.substr(start);
    // Only the part before the first dot counts: "nul.txt" gives "nul". Without a dot, find
    // returns npos and substr keeps the whole name.
    name = name.substr(0, std::min(name.find(L'.'), name.find(L':')));
    while (!name.empty() && name.back() == L' ') name.remove_suffix(1);
    std::wstring word;
    for (const wchar_t c : name) word.push_back(upper(c));
    static constexpr std::array<std::wstring_view, 6> kNames = {L"CON", L"PRN",    L"AUX",
                                                                L"NUL", L"CONIN$", L"CONOUT$"};
    if (std::find(kNames.begin(), kNames.end(), word) != kNames.end()) return true;
    return word.size() == 4 && (word.starts_with(L"COM") || word.starts_with(L"LPT")) &&
           word[3] >= L'1' && word[3] <= L'9';
}

// The current folder as "C:\x" or "\\server\share\x", whichever form it came in.
std::wstring plainForm(std::wstring_view folder) {
    std::wstring text(folder);
    std::replace(text.begin(), text.end(), L'/', L'\\');
    // Must come before the shorter prefix, which matches these paths too. Cutting at 7 keeps the
    // backslash after UNC, so one more in front gives "\\server\share\x".
    if (text.starts_with(L"\\\\?\\UNC\\")) return L"\\" + text.substr(7);
    if (text.starts_with(L"\\\\?\\")) return text.substr(4);
    return text;
}

}  // namespace

std::wstring longPathForm(std::wstring_view path, std::wstring_view currentFolder) {
    // Decided before any slash is rewritten, so what is given back here is unchanged. An empty
    // path ends here too instead of turning into the current folder.
    if (path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\") || path.empty() ||
        namesDevice(path))
        return std::wstring(path);
    std::wstring full(path);
    std::replace(full.begin(), full.end(), L'/', L'\\');
    const std::wstring current = plainForm(currentFolder);
    // A bare drive counts as relative as well: with "C:\a" as current folder, "C:" becomes "C:\a"
    // and "D:" the root of D.
    if (hasDrive(full) && (full.size() == 2 || full[2] != L'\\')) {
        // "C:x": in the current folder when that is on drive C, else at its root.
        const std::wstring rest = full.substr(2);
        if (hasDrive(current) && upper(current[0]) == upper(full[0]))
            full = current + L"\\" + rest;
        else
            full = full.substr(0, 2) + L"\\" + rest;
    } else if (full.starts_with(L"\\") && !full.starts_with(L"\\\\")) {
        // "\x": at the root of the current folder's drive or share.
        std::wstring root;
        if (hasDrive(current)) {
            root = current.substr(0, 2);
        } else if (current.starts_with(L"\\\\")) {
            const std::size_t server = current.find(L'\\', 2);
            const std::size_t share =
                server == std::wstring::npos ? server : current.find(L'\\', server + 1);
            root = current.substr(0, share);
        }
        full = root + full;
    } else if (!hasDrive(full) && !full.starts_with(L"\\\\")) {
        // If the current folder already ends in a backslash, the doubled one does no harm: empty
        // components are dropped below.
        full = current + L"\\" + full;
    }

    std::wstring prefix;
    std::size_t restStart = 0;
    if (hasDrive(full)) {
        prefix = L"\\\\?\\" + full.substr(0, 2);
        restStart = 2;
    } else if (full.starts_with(L"\\\\")) {
        // A share: its server and name are the root that ".." stops at.
        std::size_t start = 2;
        // These views, like the parts further down, point into full, which must not change from
        // here on.
        std::vector<std::wstring_view> root;
        const std::wstring_view text(full);
        while (root.size() < 2 && start < text.size()) {
            std::size_t end = text.find(L'\\', start);
            if (end == std::wstring_view::npos) end = text.size();
            if (end > start) root.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        if (root.size() < 2) return std::wstring(path);  // no share named
        prefix = L"\\\\?\\UNC\\" + std::wstring(root[0]) + L"\\" + std::wstring(root[1]);
        // When the share name ends the text, start is one past its end, and substr would throw for
        // that.
        restStart = std::min(start, full.size());
    } else {
        return std::wstring(path);  // no absolute current folder to go by
    }

    std::vector<std::wstring_view> parts;
    const std::wstring_view rest = std::wstring_view(full).substr(restStart);
    for (std::size_t start = 0; start <= rest.size();) {
        std::size_t end = rest.find(L'\\', start);
        if (end == std::wstring_view::npos) end = rest.size();
        const std::wstring_view part = rest.substr(start, end - start);
        if (part == L"..") {
            // At the root there is nothing to remove, so a surplus ".." is dropped: "C:\a\..\..\b"
            // gives "\\?\C:\b".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != L".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    // The root keeps its backslash even when no parts follow, so "C:/" still names the root folder
    // of the drive.
    std::wstring result = prefix + L"\\";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) result += L'\\';
        result += parts[i];
    }
    return result;
}

}  // namespace ratedesk::workbook
