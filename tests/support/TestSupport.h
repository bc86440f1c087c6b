#pragma once
// Shared test helpers: a temporary folder that cleans up after itself, a
// program folder with its settings file, file reading and writing in one
// call, and the files of tests/data.
#include <string>
#include <string_view>

#include "machine/Operator.h"
#include "settings/SettingsFile.h"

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

// A temporary program folder: the settings file and the library of a test's
// own, the file not there until something writes it.
class ProgramFolder : public TempFolder {
public:
    std::string SettingsPath() const { return File(SettingsFileName); }
    SettingsFile Settings() const { return SettingsFile::InFolder(Path()); }
    void WriteSettings(std::string_view bytes) const;
    std::string SettingsBytes() const;
};

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, std::string_view bytes);
// A file of tests/data.
std::string DataFile(std::string_view name);

// Bytes of no format at all, the same on every run.
std::string NoiseBytes(size_t size = 4096);
// The text as a Windows editor saves it "in Unicode": UTF-16 with its mark.
std::string Utf16(std::string_view text);

// The answer of a person who was told nothing: OK, Yes, and Discard for the
// question of unsaved changes.
inline MessageAnswer DefaultAnswer(const MessageRequest& box) {
    switch (box.Buttons) {
    case MessageButtons::Ok: return MessageAnswer::Ok;
    case MessageButtons::SaveDiscardCancel: return MessageAnswer::No;
    default: return MessageAnswer::Yes;
    }
}

} // namespace plz::test
