#pragma once
// Shared test helpers: a temporary folder that cleans up after itself, and
// file reading and writing in one call.
#include <string>
#include <string_view>

namespace plz::test {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    std::string path_;
};

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, std::string_view bytes);
// A file of tests/data.
std::string DataFile(std::string_view name);

// Bytes of no format at all, the same on every run.
std::string NoiseBytes(size_t size = 4096);
// The text as a Windows editor saves it "in Unicode": UTF-16 with its mark.
std::string Utf16(std::string_view text);

} // namespace plz::test
