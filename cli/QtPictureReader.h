#pragma once
// Pictures the core's own readers leave to the toolkit (PNG, JPEG, GIF, ...),
// decoded by the same image reader as the vectorisation window's. The reader
// lives in a module of its own, loaded only for such a picture: loading the
// toolkit costs more than vectorising a large BMP does.
#include <string>

#include "vectorise/ImageFiles.h"

namespace plz::cli {

// Reads the picture at path through the module and hands it to sink row by
// row. CannotOpen when the module cannot be loaded (Detail says why).
ImageReadResult ReadPictureWithToolkit(const std::string& path, PictureRowSink& sink);

// The module's one entry point, by this name: fills result and returns 1.
inline constexpr const char* ToolkitReaderSymbol = "PlenzorReadPictureWithToolkit";
using ToolkitReader = int (*)(const char* path, PictureRowSink* sink, ImageReadResult* result);

} // namespace plz::cli
