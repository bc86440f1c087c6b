/*
 * Turns the result of a failed or partial file read into a MessageRequest that the caller can
 * show. The builders write the path in the system's own form first, then a translated reason, then
 * the line where reading stopped if one is known. The two failure boxes append all this to a
 * numbered message through Suffix, while the incomplete-file box carries its own Title and Text.
 */
#include "ui/LoadMessages.h"

#include <QDir>
#include <QString>

#include "core/Messages.h"
#include "library/ProfileFiles.h"

namespace plz::ui {
namespace {

std::string NativePath(const std::string& path) {
    return QDir::toNativeSeparators(QString::fromStdString(path)).toStdString();
}

// A reason without a case of its own, including any value added later, reads as a bad format, so
// the box still gives an explanation.
const char* ReasonKey(int32_t reason) {
    switch (reason) {
    case ReadCannotOpen: return "readCannotOpen.text";
    case ReadBadNumber: return "readBadNumber.text";
    case ReadNothingDrawn: return "readNothingDrawn.text";
    case ReadTooLarge: return "readTooLarge.text";
    case ReadUnknownType: return "readUnknownType.text";
    default: return "readBadFormat.text";
    }
}

std::string WithLine(std::string text, int64_t line) {
    const std::string placeholder = "{line}";
    const size_t at = text.find(placeholder);
    if (at != std::string::npos) text.replace(at, placeholder.size(), std::to_string(line));
    return text;
}

} // namespace

MessageRequest LoadFailureMessage(const LanguageSet& texts, const std::string& path, const LoadResult& loaded) {
    MessageRequest box;
    box.Number = loaded.Message;
    box.Icon = MessageIcon::Error;
    box.Suffix = NativePath(path);
    // For a wrong extension the path is enough, so the reason and the line are left out.
    if (loaded.Message == Msg::BadExtension) return box;
    box.Suffix += "\r\n" + NamedText(texts, ReasonKey(loaded.Reason));
    if (loaded.Line > 0) box.Suffix += "\r\n" + WithLine(NamedText(texts, "readAtLine.text"), loaded.Line);
    return box;
}

MessageRequest IncompleteFileMessage(const LanguageSet& texts, const std::string& path, const LoadResult& loaded) {
    MessageRequest box;
    box.Icon = MessageIcon::Warning;
    box.Title = NamedText(texts, "readIncomplete.title");
    box.Text = NativePath(path) + "\r\n\r\n" + WithLine(NamedText(texts, "readIncomplete.text"), loaded.Line);
    return box;
}

MessageRequest ProjectFailureMessage(const LanguageSet& texts, const std::string& path, const FileCommandResult& opened) {
    MessageRequest box;
    box.Number = Msg::ReadFailed;
    box.Icon = MessageIcon::Error;
    box.Suffix = NativePath(path);
    // A file that is not there, or not readable, is said as such: its path is
    // already shown, and nothing of its content is to blame.
    if (opened.CannotOpen) {
        box.Suffix += "\r\n" + NamedText(texts, "readCannotOpen.text");
        return box;
    }
    box.Suffix += "\r\n" + NamedText(texts, opened.EndsEarly ? "projectEndsEarly.text" : "readBadFormat.text");
    if (!opened.Detail.empty()) box.Suffix += " (" + opened.Detail + ")";
    // A line of 0 or less counts as unknown and adds nothing to the box.
    if (opened.Line > 0) box.Suffix += "\r\n" + WithLine(NamedText(texts, "readAtLine.text"), opened.Line);
    return box;
}

} // namespace plz::ui
