#pragma once
// The files the program opens as profiles, in one table: each type's
// extension, what reads it, and the text that names it in the open dialog.
// The readers' choice by extension, the library folder's scan and the open
// dialog's filters are all taken from it.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/ProfileFiles.h"

namespace plz {

enum class ProfileFileKind { Drawing, Fc, Cpx, Txt, Project, Unrecognised };

using DrawingReader = int32_t (*)(std::string_view bytes, std::vector<ExchangePoint>& points, std::string* comment,
                                  ReadDetails* details);

struct ProfileFileType {
    std::string_view Extension;  // in lower case; the all-upper-case form names the type too
    ProfileFileKind Kind;
    DrawingFormat Format;        // DrawingFormat::Unknown for the files that are not drawings
    DrawingReader Read;          // the drawing's reader; nullptr for the others
    std::string_view FilterKey;  // the language text naming the type in the open dialog...
    std::string_view FilterName; // ...or, without one, the name shown as it is (listed after the known files)
};

// In the order the open dialog lists them.
std::span<const ProfileFileType> ProfileFileTypes();

// The type the extension of the file at path names (only the all-lower-case
// and all-upper-case forms do: "Dat" does not), the type of a drawing format,
// or the first of a kind; nullptr for none.
const ProfileFileType* ProfileFileTypeOf(std::string_view path);
const ProfileFileType* ProfileFileTypeOf(DrawingFormat format);
const ProfileFileType* ProfileFileTypeOf(ProfileFileKind kind);

} // namespace plz
