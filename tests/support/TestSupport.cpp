/*
 * Implements the helpers that put test files on disk and make up their contents. Files are read
 * and written in binary mode, so CRLF and odd bytes come through unchanged.
 */
#include "TestSupport.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace plz::test {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "plenzor-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // Errors go into ec, as a destructor must not throw. Owner rights come back first, since a
    // folder left read-only could not be emptied.
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    // A file that cannot be opened gives an empty string.
    out << in.rdbuf();
    return out.str();
}

void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void ProgramFolder::WriteSettings(std::string_view bytes) const { WriteBytes(SettingsPath(), bytes); }
std::string ProgramFolder::SettingsBytes() const { return ReadBytes(SettingsPath()); }

std::string DataFile(std::string_view name) { return std::string(PLENZOR_TEST_DATA) + "/" + std::string(name); }

std::string NoiseBytes(size_t size) {
    std::string b;
    b.reserve(size);
    uint32_t x = 99;
    for (size_t k = 0; k < size; ++k) {
        x = x * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after few steps.
        b += static_cast<char>(x >> 24);
    }
    return b;
}

std::string Utf16(std::string_view text) {
    std::string out = "\xFF\xFE";
    for (char c : text) {
        out += c;
        // Right only for ASCII input: A becomes 41 00.
        out += '\0';
    }
    return out;
}

} // namespace plz::test
