#pragma once

#include <span>
#include <string>
#include <vector>

namespace ratedesk {

// An entry of a batch that cannot be read as a sheet, and why: a folder that
// cannot be listed, a FIFO, a device, a link to nothing, a missing name.
struct UnreadableEntry {
    std::string path;
    std::string cause;
};

// The sheets named by files and folders: a file as given, a folder's files
// one level deep (every level with recursive), in name order; each file
// once, however often it is named or reached (through its folder, a link).
// Our own outputs are left out by name; hidden files and lock files ("~$")
// too, silently. A file-system problem is never thrown: the entry goes to
// unreadable with its cause, and the rest is collected.
struct BatchSheets {
    std::vector<std::string> sheets;          // UTF-8 paths
    std::vector<std::string> skipped;         // our outputs, by name
    std::vector<UnreadableEntry> unreadable;  // in the order met
};
BatchSheets collectSheets(std::span<const std::string> paths, bool recursive);

}  // namespace ratedesk
