#pragma once
// Pictures read without the windowing toolkit: BMP (every depth, palettes,
// bit fields, RLE) and the portable any-map family (PBM, PGM, PPM, PAM).
// The window reads PNG, JPEG and GIF through the toolkit instead.
#include <cstdint>
#include <string>
#include <string_view>

#include "vectorise/PixelImage.h"

namespace plz {

enum class ImageReadError {
    None,
    CannotOpen,         // the file is missing or unreadable
    UnknownFormat,      // not a picture this reader knows
    NeedsWindow,        // PNG, JPEG or GIF: only the vectorisation window reads them
    Unsupported,        // a known format with a variant not provided for (BMP with embedded JPEG, ...)
    Broken,             // header or data inconsistent or cut short
    TooLarge,           // more pixels than the vectoriser takes on
};

struct ImageReadResult {
    ImageReadError Error = ImageReadError::None;
    std::string Detail;  // what was wrong, for the command line; empty on success
    PixelImage Image;

    bool Ok() const { return Error == ImageReadError::None; }
};

// Reads a picture from bytes in memory; the format comes from its first bytes.
ImageReadResult ReadPicture(std::string_view bytes);
// Reads a picture file.
ImageReadResult ReadPictureFile(const std::string& path);
// The same, handing the picture to sink row by row instead of holding it
// (Image stays empty): every format, run-length BMP data included, is decoded
// a row at a time, so the reader holds only the file's bytes and one row.
ImageReadResult ReadPictureRows(std::string_view bytes, PictureRowSink& sink);
ImageReadResult ReadPictureFileRows(const std::string& path, PictureRowSink& sink);

ImageReadResult ReadBmp(std::string_view bytes);
ImageReadResult ReadPnm(std::string_view bytes);

} // namespace plz
