/*
 * Packs and unpacks the little-endian fields of interpolator packets, converts whole numbers
 * between written bases, and turns link status codes into French messages. The functions share no
 * state and work only on their arguments. Le4 and FromLe4 form a pair for 32-bit fields, while
 * ReadLe and WriteLe16 work directly on a CommandBuffer at an offset the caller chooses.
 * ConvertBase goes through an integer: the text is parsed in one base, then written digit by digit
 * in the other.
 */
#include "machine/interpolator/Packets.h"

#include <cmath>
#include <vector>

#include "core/Numbers.h"

namespace plz {

void ClearCommandBuffer(CommandBuffer& buffer) { buffer.fill(0); }

// 1000 is 0x3E8 and gives E8 03 00 00. The sign does not survive a round trip: -1 gives FF FF FF
// FF, which FromLe4 reads as 4294967295.
std::array<uint8_t, 4> Le4(int64_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    return {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>((v >> 8) & 0xFF),
            static_cast<uint8_t>((v >> 16) & 0xFF), static_cast<uint8_t>((v >> 24) & 0xFF)};
}

int64_t FromLe4(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    return static_cast<int64_t>(b0) | (static_cast<int64_t>(b1) << 8) | (static_cast<int64_t>(b2) << 16) |
           (static_cast<int64_t>(b3) << 24);
}

int64_t ReadLe(const CommandBuffer& buffer, size_t offset, size_t width) {
    int64_t value = 0;
    // A field that runs past the end of the buffer is cut short, its missing high bytes counting
    // as zero. Width must be at most 8, the size of the result.
    for (size_t k = 0; k < width && offset + k < buffer.size(); ++k)
        value |= static_cast<int64_t>(buffer[offset + k]) << (8 * k);
    return value;
}

void WriteLe16(CommandBuffer& buffer, size_t offset, int64_t value) {
    // Offset must be at most 63, because offset + 1 is written too and the buffer holds 65 bytes.
    buffer[offset] = static_cast<uint8_t>(value & 0xFF);
    buffer[offset + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

std::string ConvertBase(std::string_view value, int fromBase, int toBase) {
    if (fromBase < 2 || toBase < 2) return {};
    // Parse: digits from the left, summed as digit x base^position from the right.
    std::vector<int64_t> digits;
    if (fromBase == 10) {
        for (char c : value) {
            if (c < '0' || c > '9') return {};
            digits.push_back(c - '0');
        }
    } else if (fromBase > 35) {
        size_t start = 0;
        while (start <= value.size()) {
            const size_t dot = value.find('.', start);
            const std::string_view part = value.substr(start, dot == std::string_view::npos ? dot : dot - start);
            // Refuses empty text, a leading or trailing dot, and two dots in a row.
            if (part.empty()) return {};
            int64_t d = 0;
            for (char c : part) {
                if (c < '0' || c > '9') return {};
                d = d * 10 + (c - '0');
                if (d >= fromBase) return {};
            }
            digits.push_back(d);
            if (dot == std::string_view::npos) break;
            start = dot + 1;
        }
    } else {
        for (char c : value) {
            int d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (c >= 'A' && c <= 'Z') d = c - 'A' + 10;
            else if (c >= 'a' && c <= 'z') d = c - 'a' + 10;
            else return {};
            if (d >= fromBase) return {};
            digits.push_back(d);
        }
    }
    if (digits.empty()) return {};
    double sum = 0.0;
    const size_t n = digits.size();
    for (size_t k = 0; k < n; ++k) {
        sum += static_cast<double>(digits[k]) * std::pow(static_cast<double>(fromBase), static_cast<double>(n - 1 - k));
        sum = static_cast<double>(RoundHalfEven(sum));
    }
    if (!std::isfinite(sum) || sum > 9.0e18) return {};
    int64_t number = static_cast<int64_t>(sum);

    if (toBase == 10) return std::to_string(number);
    std::vector<int64_t> out;
    // Runs at least once so that zero is written as 0. Digits come out lowest first: 100 in base
    // 40 gives 20 then 2, which the reversed loop below writes as 2.20.
    do {
        out.push_back(number % toBase);
        number /= toBase;
    } while (number > 0);
    std::string text;
    for (auto it = out.rbegin(); it != out.rend(); ++it) {
        if (toBase > 35) {
            if (!text.empty()) text += '.';
            text += std::to_string(*it);
        } else {
            text += static_cast<char>(*it < 10 ? '0' + *it : 'A' + (*it - 10));
        }
    }
    return text;
}

// Rounding the negated value down rounds the value up: for 2.1, floor(-2.1) is -3 and the result
// is 3.
int64_t CeilingOf(double x) { return -static_cast<int64_t>(std::floor(-x)); }

std::string LinkErrorText(int32_t code) {
    switch (code) {
    case -101: return "Erreur -101 : can't lock the table.";
    case -102: return "Erreur -102 : table is too small.";
    case -200: return "Erreur -200 : l'interpolateur n'a pas été trouvé.";
    case -201: return "Erreur -201 : impossible d'ouvrir le canal.";
    case -202: return "Erreur -202 : une erreur s'est produite durant l'envoi des données à l'interpolateur.";
    case -203: return "Erreur -203 : une erreur s'est produite lors de la réception de la réponse de l'interpolateur.";
    case -204:
        return "Erreur -204 : problème de cohérence entre les informations envoyées à l'interpolateur et la réponse "
               "reçue.";
    case -500:
        return "Le fichier ZentrikCom.dll n'a pas été trouvé,\r\nveuillez l'installer sur votre ordinateur, à la bonne "
               "place.";
    default: return "Erreur non répertoriée.";
    }
}

} // namespace plz
