// The toolkit's image reader as a module of plenzor-cli (see QtPictureReader.h).
// No display is needed: only QtGui's image reading is used.
#include <QImage>
#include <QImageReader>
#include <QString>

#include "QtPictureReader.h"

extern "C" __attribute__((visibility("default"))) int PlenzorReadPictureWithToolkit(const char* path,
                                                                                    plz::PictureRowSink* sink,
                                                                                    plz::ImageReadResult* result) {
    using namespace plz;
    QImageReader reader(QString::fromUtf8(path));
    reader.setAutoTransform(true);  // as the window reads it: turned by its orientation tag
    const QSize size = reader.size();
    if (size.isValid() && static_cast<int64_t>(size.width()) * size.height() > MaxPicturePixels) {
        result->Error = ImageReadError::TooLarge;
        result->Detail = "picture too large";
        return 1;
    }
    const QImage read = reader.read();
    if (read.isNull()) {
        result->Error = reader.error() == QImageReader::FileNotFoundError ? ImageReadError::CannotOpen
                        : reader.error() == QImageReader::UnsupportedFormatError ? ImageReadError::UnknownFormat
                                                                                 : ImageReadError::Broken;
        result->Detail = reader.errorString().toStdString();
        return 1;
    }
    if (static_cast<int64_t>(read.width()) * read.height() > MaxPicturePixels) {
        result->Error = ImageReadError::TooLarge;
        result->Detail = "picture too large";
        return 1;
    }
    // The window's conversion: non-premultiplied 32-bit ARGB, the core's Pixel layout.
    const QImage argb = read.convertToFormat(QImage::Format_ARGB32);
    if (!sink->Begin(argb.width(), argb.height())) {
        result->Error = ImageReadError::TooLarge;
        result->Detail = "picture refused";
        return 1;
    }
    for (int row = 0; row < argb.height(); ++row)
        sink->Row(row, reinterpret_cast<const Pixel*>(argb.constScanLine(row)));
    *result = ImageReadResult{};
    return 1;
}
