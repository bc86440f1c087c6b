// The language data file parser.
#include "FuzzSupport.h"
#include "i18n/LanguageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace plz;
    const LanguageFileResult result = ParseLanguageFile(fuzz::Text(data, size));
    // Arbitrary bytes may be accepted or refused; only a result with neither content nor an error
    // text fails.
    fuzz::Require(result.Content.has_value() || !result.Error.empty(), "a refused language file says why");
    return 0;
}
