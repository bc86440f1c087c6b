#pragma once
// Pictures the core's own readers leave to the toolkit (PNG, JPEG, GIF, ...),
// decoded by the same image reader as the vectorisation window's. The reader
// lives in a module of its own, loaded only for such a picture: loading the
// toolkit costs more than vectorising a large BMP does.
#include <string>

#include "vectorise/ImageFiles.h"

namespace plz::cli {

// The toolkit module, loaded once: beside the program, or in lib/plenzor
// beside bin once installed. nullptr when it cannot be loaded (error says why).
void* ToolkitModule(std::string& error);

// The text command's entry point in the module: the glyph outlines of text
// set in family and the capitals' height; returns 0 when the font is not installed.
inline constexpr const char* ToolkitTextSymbol = "PlenzorTextOutlinesWithToolkit";

// Reads the picture at path through the module and hands it to sink row by
// row. CannotOpen when the module cannot be loaded (Detail says why).
ImageReadResult ReadPictureWithToolkit(const std::string& path, PictureRowSink& sink);

// The module's one entry point, by this name: fills result and returns 1.
inline constexpr const char* ToolkitReaderSymbol = "PlenzorReadPictureWithToolkit";
using ToolkitReader = int (*)(const char* path, PictureRowSink* sink, ImageReadResult* result);

} // namespace plz::cli
