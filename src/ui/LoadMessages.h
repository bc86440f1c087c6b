#pragma once
// The boxes that tell the person a profile file could not be read, or was read
// only in part: which file (its full path as the system writes it) and why.
#include <string>

#include "editor/Editor.h"
#include "i18n/LanguageSet.h"
#include "library/ProfileLoading.h"
#include "machine/Operator.h"

namespace plz::ui {

// Message 10 (or 12) naming the file and the reason, with the line where reading stopped when known.
MessageRequest LoadFailureMessage(const LanguageSet& texts, const std::string& path, const LoadResult& loaded);
// The warning that the file ends early and only what came before the break is shown.
MessageRequest IncompleteFileMessage(const LanguageSet& texts, const std::string& path, const LoadResult& loaded);

// Message 10 for a project that cannot be opened: the file, what is wrong
// (or that it cannot be read at all) and the line where reading stopped.
MessageRequest ProjectFailureMessage(const LanguageSet& texts, const std::string& path, const FileCommandResult& opened);

} // namespace plz::ui
