#pragma once
// A small XML reader for drawing files: elements with their attributes and
// text, comments, processing instructions, CDATA and the document type passed
// over, the five named entities and character references decoded. It keeps
// the whole tree in one array (a drawing is read whole anyway) and never
// recurses, so no nesting depth in a file can exhaust the stack.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plz {

struct XmlElement {
    std::string Name;  // as written, prefix included ("svg:path")
    std::vector<std::pair<std::string, std::string>> Attributes;
    std::string Text;  // the character data directly inside, CDATA included
    uint32_t Parent = UINT32_MAX;
    std::vector<uint32_t> Children;
    uint32_t Depth = 0;

    // The value of an attribute, or nullptr when the element has none.
    const std::string* Attribute(std::string_view name) const;
};

struct XmlDocument {
    std::vector<XmlElement> Elements;  // Elements[0] is the root when the parse succeeded
    std::string Error;                 // empty on success
    bool Ok() const { return Error.empty() && !Elements.empty(); }
};

// Parses bytes (UTF-8 or ASCII; a UTF-8 byte-order mark is skipped). Elements
// left open at the end of the text are closed there, as a file cut short by a
// crash still holds what was written before. Fails on text that is not XML:
// UTF-16, binary bytes, a tag that does not end, an attribute without a
// quoted value, an end tag that closes nothing open, or more than
// maxElements elements.
XmlDocument ParseXml(std::string_view bytes, size_t maxElements);

// Decodes &lt; &gt; &amp; &quot; &apos; and &#...; references; any other
// reference is kept as written.
std::string DecodeXmlText(std::string_view text);

} // namespace plz
