// The picture readers (BMP and the any-map family); a small picture that reads
// is also vectorised, as the vectorisation window would.
#include "FuzzSupport.h"
#include "vectorise/ImageFiles.h"
#include "vectorise/Vectorise.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace plz;
    const ImageReadResult read = ReadPicture(fuzz::Text(data, size));
    if (!read.Ok()) return 0;
    const PixelImage& image = read.Image;
    fuzz::Require(image.Width > 0 && image.Height > 0, "a picture read has a size");
    fuzz::Require(image.Pixels.size() == static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height),
                  "a picture read holds one pixel per place");
    if (image.Pixels.size() <= 64 * 64) (void)VectoriseImage(image, VectoriseOptions{});
    return 0;
}
