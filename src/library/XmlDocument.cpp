/*
 * Reads XML text front to back into a flat list of elements that refer to each other by index. The
 * main loop alternates between text and markup, and both advance one shared position. A stack of
 * indices holds the elements still open, innermost last; text is added to the top one, and a start
 * tag takes it as parent. The first error stops the parse and is stored in the returned document,
 * beside the elements read until then.
 */
#include "library/XmlDocument.h"

#include <algorithm>
#include <charconv>

namespace plz {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// Looser than the XML name rules: whatever is not a blank, a delimiter or a zero byte counts, so a
// prefixed name such as "a:b" stays one name.
bool IsNameChar(char c) {
    return !IsSpace(c) && c != '=' && c != '>' && c != '/' && c != '<' && c != '"' && c != '\'' && c != '\0';
}

// Zero, surrogates and values above 0x10FFFF become the replacement character U+FFFD. Example:
// 0xE9 takes the two-byte branch and gives 0xC3 0xA9.
void AppendUtf8(std::string& out, uint32_t code) {
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Good for one Run, since the result is moved out of doc_. s_ only views the caller's bytes, which
// must stay alive until Run returns.
class Parser {
public:
    Parser(std::string_view s, size_t maxElements) : s_(s), max_(maxElements) {}

    XmlDocument Run() {
        if (s_.size() >= 2 && ((s_[0] == '\xFF' && s_[1] == '\xFE') || (s_[0] == '\xFE' && s_[1] == '\xFF')))
            return Fail("the text is UTF-16, not UTF-8");
        // Left in place, the byte order mark would count as text outside the root element, because
        // its bytes are not blanks.
        if (s_.substr(0, 3) == "\xEF\xBB\xBF") i_ = 3;
        while (i_ < s_.size()) {
            const size_t lt = s_.find('<', i_);
            const std::string_view text = s_.substr(i_, lt == std::string_view::npos ? std::string_view::npos : lt - i_);
            if (text.find('\0') != std::string_view::npos) return Fail("binary bytes in the text");
            // Blanks between tags carry nothing a drawing needs.
            if (!AllSpace(text)) {
                if (open_.empty()) return Fail("text outside the root element");
                // Appends, because child elements split the text into pieces: in <a>x<b/>y</a> the
                // element a ends up with "xy".
                doc_.Elements[open_.back()].Text += DecodeXmlText(text);
            }
            if (lt == std::string_view::npos) break;
            i_ = lt;
            // On success i_ has moved past the markup, which keeps the loop advancing; on false
            // the error is already in doc_.
            if (!Markup()) return std::move(doc_);
        }
        if (doc_.Elements.empty()) return Fail("no element");
        return std::move(doc_);
    }

private:
    static bool AllSpace(std::string_view t) {
        for (char c : t)
            if (!IsSpace(c)) return false;
        return true;
    }
    XmlDocument Fail(std::string why) {
        doc_.Error = std::move(why);
        return std::move(doc_);
    }
    bool SetError(std::string why) {
        doc_.Error = std::move(why);
        return false;
    }
    bool SkipPast(std::string_view end, const char* what) {
        const size_t at = s_.find(end, i_);
        if (at == std::string_view::npos) return SetError(std::string(what) + " never ends");
        i_ = at + end.size();
        return true;
    }

    // One piece of markup starting at '<'; false on an error (set in doc_).
    bool Markup() {
        const std::string_view rest = s_.substr(i_);
        // The order of these tests matters: comments and CDATA sections also begin with "<!" and
        // would otherwise be read as a document type.
        if (rest.substr(0, 4) == "<!--") return SkipPast("-->", "a comment");
        if (rest.substr(0, 2) == "<?") return SkipPast("?>", "a processing instruction");
        if (rest.substr(0, 9) == "<![CDATA[") {
            const size_t at = s_.find("]]>", i_ + 9);
            if (at == std::string_view::npos) return SetError("a CDATA section never ends");
            // Taken over undecoded, so "&lt;" in a CDATA section stays four characters. Outside
            // the root element the content is dropped.
            if (!open_.empty()) doc_.Elements[open_.back()].Text += s_.substr(i_ + 9, at - i_ - 9);
            i_ = at + 3;
            return true;
        }
        if (rest.substr(0, 2) == "<!") return DocumentType();
        if (rest.substr(0, 2) == "</") return EndTag();
        return StartTag();
    }

    // <!DOCTYPE ...> with an optional internal subset in brackets, whose
    // declarations may hold '>' inside quotes.
    bool DocumentType() {
        // Nothing declared here is kept. In <!DOCTYPE a [<!ENTITY b "]>">]> the quotes hide the
        // first "]>", the next '>' is passed over at bracket depth 1, and the last one ends the
        // declaration.
        i_ += 2;
        char quote = 0;
        int brackets = 0;
        while (i_ < s_.size()) {
            const char c = s_[i_++];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                --brackets;
            } else if (c == '>' && brackets <= 0) {
                return true;
            }
        }
        return SetError("a document type declaration never ends");
    }

    std::string_view Name() {
        const size_t start = i_;
        while (i_ < s_.size() && IsNameChar(s_[i_])) ++i_;
        return s_.substr(start, i_ - start);
    }
    void SkipSpace() {
        while (i_ < s_.size() && IsSpace(s_[i_])) ++i_;
    }

    bool EndTag() {
        i_ += 2;
        const std::string_view name = Name();
        SkipSpace();
        if (i_ >= s_.size() || s_[i_] != '>') return SetError("an end tag that does not end");
        ++i_;
        // Closes the innermost open element of that name and those inside it.
        for (size_t k = open_.size(); k-- > 0;) {
            if (doc_.Elements[open_[k]].Name == name) {
                // With a, b and c open, </b> matches at k = 1, and the resize drops b and c and
                // leaves a.
                open_.resize(k);
                return true;
            }
        }
        return SetError("an end tag </" + std::string(name.substr(0, 40)) + "> that closes nothing open");
    }

    bool StartTag() {
        ++i_;
        const std::string_view name = Name();
        if (name.empty()) return SetError("a '<' that starts no tag");
        // Nothing open while elements exist means that the root has already been closed.
        if (open_.empty() && !doc_.Elements.empty()) return SetError("a second root element");
        if (doc_.Elements.size() >= max_) return SetError("more elements than a drawing may hold");
        // Built apart and stored only once the whole tag has been read, so a malformed tag leaves
        // no partial element in the document.
        XmlElement e;
        e.Name = std::string(name);
        while (true) {
            SkipSpace();
            if (i_ >= s_.size()) return SetError("a tag that does not end");
            const char c = s_[i_];
            if (c == '>' || c == '/') break;
            const std::string_view attribute = Name();
            // Name() stops at once on a delimiter. Without this test, ="x" would pass as an
            // attribute with an empty name.
            if (attribute.empty()) return SetError("a stray character in a tag");
            SkipSpace();
            if (i_ >= s_.size() || s_[i_] != '=') return SetError("an attribute without a value");
            ++i_;
            SkipSpace();
            if (i_ >= s_.size() || (s_[i_] != '"' && s_[i_] != '\'')) return SetError("an attribute value without quotes");
            const char quote = s_[i_++];
            // Looks for the same quote that opened the value, so the other kind, as well as '<'
            // and '>', may occur inside it.
            const size_t end = s_.find(quote, i_);
            if (end == std::string_view::npos) return SetError("an attribute value that does not end");
            e.Attributes.emplace_back(std::string(attribute), DecodeXmlText(s_.substr(i_, end - i_)));
            i_ = end + 1;
        }
        bool empty = false;
        if (s_[i_] == '/') {
            empty = true;
            ++i_;
            if (i_ >= s_.size() || s_[i_] != '>') return SetError("a '/' inside a tag");
        }
        ++i_;
        // The position the element takes when it is pushed below. Links are indices rather than
        // pointers because a growing vector may move its elements.
        const uint32_t index = static_cast<uint32_t>(doc_.Elements.size());
        if (!open_.empty()) {
            e.Parent = open_.back();
            e.Depth = doc_.Elements[open_.back()].Depth + 1;
            doc_.Elements[open_.back()].Children.push_back(index);
        }
        doc_.Elements.push_back(std::move(e));
        // A self-closing element has no end tag to come, so it must not become the parent of what
        // follows.
        if (!empty) open_.push_back(index);
        return true;
    }

    std::string_view s_;
    size_t i_ = 0;
    size_t max_;
    XmlDocument doc_;
    std::vector<uint32_t> open_;
};

} // namespace

// The first match wins if a name is repeated. The pointer refers into this element's own list, and
// null tells a missing attribute from one with an empty value.
const std::string* XmlElement::Attribute(std::string_view name) const {
    for (const auto& [key, value] : Attributes)
        if (key == name) return &value;
    return nullptr;
}

// Decoded output is not scanned again, so "&amp;lt;" becomes "&lt;" and not "<". An unknown or
// malformed reference stays as it was written.
std::string DecodeXmlText(std::string_view t) {
    if (t.find('&') == std::string_view::npos) return std::string(t);
    std::string out;
    out.reserve(t.size());
    size_t i = 0;
    while (i < t.size()) {
        const size_t amp = t.find('&', i);
        if (amp == std::string_view::npos) {
            out += t.substr(i);
            break;
        }
        out += t.substr(i, amp - i);
        // References are short: the ';' is looked for nearby only, so a text
        // of many '&' and no ';' is still read in one pass.
        const size_t semi = t.substr(0, std::min(t.size(), amp + 12)).find(';', amp);
        // The search reaches at most eleven characters past the '&', enough for "&#x10FFFF;",
        // whose ';' is the ninth.
        if (semi == std::string_view::npos) {
            out += '&';
            i = amp + 1;
            continue;
        }
        const std::string_view ref = t.substr(amp + 1, semi - amp - 1);
        bool known = true;
        if (ref == "lt") out += '<';
        else if (ref == "gt") out += '>';
        else if (ref == "amp") out += '&';
        else if (ref == "quot") out += '"';
        else if (ref == "apos") out += '\'';
        else if (ref.size() >= 2 && ref[0] == '#') {
            const bool hex = ref[1] == 'x' || ref[1] == 'X';
            const std::string_view digits = ref.substr(hex ? 2 : 1);
            uint32_t code = 0;
            const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
            // from_chars stops at the first character that is no digit, so the end pointer must be
            // checked too: "&#12a;" is refused. Overflow shows up in ec.
            known = !digits.empty() && r.ec == std::errc() && r.ptr == digits.data() + digits.size();
            if (known) AppendUtf8(out, code);
        } else {
            known = false;
        }
        if (!known) {
            out += '&';
            // Steps over the '&' alone, so that a valid reference starting before the ';' is still
            // found, as in "&x&lt;".
            i = amp + 1;
            continue;
        }
        i = semi + 1;
    }
    return out;
}

XmlDocument ParseXml(std::string_view bytes, size_t maxElements) { return Parser(bytes, maxElements).Run(); }

} // namespace plz
