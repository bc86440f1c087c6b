#pragma once
// Path pieces. Old files hold Windows paths with "\", the program builds native
// ones with "/": both count as separators everywhere.
#include <string>
#include <string_view>

namespace plz {

std::string FileNameOf(std::string_view path);   // after the last separator
std::string ExtensionOf(std::string_view path);  // after the last "." of the file name, case kept
std::string DirectoryOf(std::string_view path);  // up to and including the last separator
bool FolderExists(const std::string& path);
bool FileExists(const std::string& path);
// Joins a folder and a name with one separator between them.
std::string JoinPath(std::string_view folder, std::string_view name);
// Turns every "\" into the native "/" so a stored Windows-style path can be opened.
std::string NativePath(std::string_view path);

} // namespace plz
