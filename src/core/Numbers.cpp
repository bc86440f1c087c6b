#include "core/Numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace plz {

double ParseNumber(std::string_view text) {
    std::string cleaned;
    cleaned.reserve(text.size());
    for (size_t k = 0; k < text.size(); ++k) {
        const unsigned char c = static_cast<unsigned char>(text[k]);
        if ((c >= '0' && c <= '9') || c == '-' || c == '+') {
            cleaned += static_cast<char>(c);
        } else if (c == ',' || c == '.') {
            cleaned += '.';
        } else if (c == ' ' || c == 0xA0) {
            continue;  // grouping space, or a no-break space in a single-byte text
        } else if (c == 0xC2 && k + 1 < text.size() && static_cast<unsigned char>(text[k + 1]) == 0xA0) {
            ++k;  // no-break space in UTF-8
        } else if (c == 0xE2 && k + 2 < text.size() && static_cast<unsigned char>(text[k + 1]) == 0x80 &&
                   static_cast<unsigned char>(text[k + 2]) == 0xAF) {
            k += 2;  // narrow no-break space, the grouping of some locales
        } else {
            break;
        }
    }
    // Leading number: optional sign, digits, at most one point with digits.
    size_t pos = 0;
    std::string number;
    if (pos < cleaned.size() && (cleaned[pos] == '-' || cleaned[pos] == '+')) number += cleaned[pos++];
    bool digits = false;
    while (pos < cleaned.size() && cleaned[pos] >= '0' && cleaned[pos] <= '9') {
        number += cleaned[pos++];
        digits = true;
    }
    if (pos < cleaned.size() && cleaned[pos] == '.') {
        number += cleaned[pos++];
        while (pos < cleaned.size() && cleaned[pos] >= '0' && cleaned[pos] <= '9') {
            number += cleaned[pos++];
            digits = true;
        }
    }
    if (!digits) return 0.0;
    // from_chars does not follow the process locale, which a window toolkit may
    // have set to one with a decimal comma.
    double value = 0.0;
    const char* first = number.data();
    if (*first == '+') ++first;
    std::from_chars(first, number.data() + number.size(), value);
    return value;
}

std::string& PointDecimal(std::string& text) {
    const size_t comma = text.find(',');
    if (comma != std::string::npos) text[comma] = '.';
    return text;
}

bool IsDecimalNumber(std::string& text) {
    if (text.empty()) return false;
    if (text.back() == ',' || text.back() == '.') text += '0';
    static constexpr int next[6][4] = {
        // digit, sign, separator, other
        {1, 2, 3, 5}, {1, 5, 3, 5}, {1, 5, 3, 5}, {4, 5, 5, 5}, {4, 5, 5, 5}, {5, 5, 5, 5},
    };
    int state = 0;
    for (char c : text) {
        int kind = 3;
        if (c >= '0' && c <= '9') kind = 0;
        else if (c == '-' || c == '+') kind = 1;
        else if (c == ',' || c == '.') kind = 2;
        state = next[state][kind];
    }
    return state == 1 || state == 4;
}

int64_t RoundHalfEven(double value) {
    // nearbyint follows the current rounding mode, which is to-nearest-even
    // unless someone changed it; do it by hand so nothing can change it.
    const double fl = std::floor(value);
    const double diff = value - fl;
    double r;
    if (diff > 0.5) r = fl + 1.0;
    else if (diff < 0.5) r = fl;
    else r = std::fmod(fl, 2.0) == 0.0 ? fl : fl + 1.0;
    return static_cast<int64_t>(r);
}

int64_t Int(double value) { return static_cast<int64_t>(std::floor(value)); }

namespace {

template <class Value>
std::string FormatNumberOf(Value value, int decimals, int minDecimals) {
    if (!std::isfinite(value)) value = 0;
    // The widest fixed form of a double: 309 digits before the point and, for
    // the smallest one written in full, some 330 after it.
    char buffer[800];
    const std::to_chars_result written =
        decimals < 0 ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                     : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text = written.ec == std::errc() ? std::string(buffer, written.ptr) : std::string("0");
    const size_t point = text.find('.');
    size_t count = point == std::string::npos ? 0 : text.size() - point - 1;
    const size_t wanted = static_cast<size_t>(std::max(minDecimals, 0));
    while (count > wanted && text.back() == '0') {
        text.pop_back();
        --count;
    }
    if (count == 0 && text.back() == '.') text.pop_back();
    if (count < wanted) text.append(count == 0 ? "." : "").append(wanted - count, '0');
    if (text.front() == '-' && text.find_first_not_of("0.", 1) == std::string::npos) text.erase(0, 1);
    return text;
}

} // namespace

std::string FormatNumber(double value, int decimals, int minDecimals) {
    return FormatNumberOf(value, decimals, minDecimals);
}

std::string FormatNumber(float value, int decimals, int minDecimals) {
    // Rounded to a count of decimals, a float is the double it converts to.
    if (decimals >= 0) return FormatNumberOf(static_cast<double>(value), decimals, minDecimals);
    return FormatNumberOf(value, decimals, minDecimals);
}

} // namespace plz
