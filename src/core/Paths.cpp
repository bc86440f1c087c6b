/*
 * Splits and joins path texts that may use either slash, and asks the disk whether a path is a
 * folder or a file. The splitting works on the text alone, while both disk checks go through
 * NativePath first, so paths written with backslashes also resolve outside Windows.
 */
#include "core/Paths.h"

#include <filesystem>
#include <system_error>

namespace plz {
namespace {
size_t LastSeparator(std::string_view path) { return path.find_last_of("\\/"); }
} // namespace

std::string FileNameOf(std::string_view path) {
    const size_t k = LastSeparator(path);
    // A bare name has no file name here: "part.svg" gives "", and ExtensionOf, which builds on
    // this, then gives "" too.
    if (k == std::string_view::npos) return {};
    return std::string(path.substr(k + 1));
}

std::string ExtensionOf(std::string_view path) {
    const std::string name = FileNameOf(path);
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) return {};
    return name.substr(dot + 1);
}

std::string DirectoryOf(std::string_view path) {
    const size_t k = LastSeparator(path);
    if (k == std::string_view::npos) return {};
    return std::string(path.substr(0, k + 1));
}

bool FolderExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(NativePath(path), ec);
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    if (path.empty()) return false;
    const auto status = std::filesystem::status(NativePath(path), ec);
    if (ec) return false;
    return std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string out(folder);
    // An empty folder gets no slash, which would turn a relative name into a path from the root.
    if (!out.empty() && out.back() != '/' && out.back() != '\\') out += '/';
    out += name;
    return out;
}

std::string NativePath(std::string_view path) {
    std::string out(path);
#ifndef _WIN32
    for (char& c : out)
        if (c == '\\') c = '/';
#endif
    return out;
}

} // namespace plz
