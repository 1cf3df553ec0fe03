// The text of an SVG document: numbers, colours, escaped text, base64.
#include "svg/svg_markup.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <charconv>
#include <string_view>
#include <utility>

namespace wmfcli {

std::string svgNumber(double value)
{
    if (!isfinite(value))
        return "0";
    char text[64];
    char *end;
    if (value == floor(value) && fabs(value) < 1e15) {
        end = std::to_chars(text, text + sizeof text, static_cast<long long>(value)).ptr;
    } else {
        end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3).ptr;
        while (end[-1] == '0')
            --end;
        if (end[-1] == '.')
            --end;
    }
    const std::string_view digits(text, size_t(end - text));
    return digits == "-0" ? std::string("0") : std::string(digits);
}

std::string svgMillimetres(double value)
{
    char text[64];
    snprintf(text, sizeof text, "%f", value);
    char *end = text + strlen(text);
    while (end > text && end[-1] == '0')
        *--end = '\0';
    if (end > text && end[-1] == '.')
        *--end = '\0';
    return std::string(text) + "mm";
}

std::string hexColor(uint8_t red, uint8_t green, uint8_t blue)
{
    char text[8];
    snprintf(text, sizeof text, "#%02x%02x%02x", red, green, blue);
    return text;
}

std::string hexColor(const ColorSlot &color)
{
    return hexColor(color.red, color.green, color.blue);
}

std::string xmlEscaped(const std::string &utf8)
{
    std::string out;
    out.reserve(utf8.size());
    const auto *bytes = reinterpret_cast<const uint8_t *>(utf8.data());
    const size_t size = utf8.size();
    for (size_t i = 0; i < size;) {
        const uint8_t lead = bytes[i];
        if (lead < 0x80) {
            switch (lead) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                if (lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r')
                    out += char(lead);
            }
            ++i;
            continue;
        }
        const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
        uint32_t code = length == 4 ? lead & 0x07u : length == 3 ? lead & 0x0Fu : lead & 0x1Fu;
        bool valid = length > 0 && i + length <= size && lead < 0xF5;
        for (size_t k = 1; valid && k < length; ++k) {
            valid = (bytes[i + k] & 0xC0) == 0x80;
            code = code << 6 | (bytes[i + k] & 0x3Fu);
        }
        // Overlong forms, surrogates and code points past Unicode are not characters.
        valid = valid && !(length == 3 && code < 0x800) && !(length == 4 && code < 0x10000) &&
                !(code >= 0xD800 && code <= 0xDFFF) && code <= 0x10FFFF;
        if (!valid) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        if (code != 0xFFFE && code != 0xFFFF)
            out.append(utf8, i, length);
        i += length;
    }
    return out;
}

size_t characterCount(const std::string &utf8)
{
    size_t count = 0;
    for (const char c : utf8)
        count += (uint8_t(c) & 0xC0) != 0x80;
    return count;
}

Base64Sink::Base64Sink(std::string &out, size_t flushAt, std::function<void()> handOn)
    : out_(out), flushAt_(flushAt), handOn_(std::move(handOn))
{
}

bool Base64Sink::write(const uint8_t *data, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        pending_[count_++] = data[i];
        if (count_ == 3)
            emit();
    }
    if (out_.size() >= flushAt_)
        handOn_();
    return true;
}

void Base64Sink::finish()
{
    if (count_ == 0)
        return;
    const size_t kept = count_;
    while (count_ < 3)
        pending_[count_++] = 0;
    emit();
    for (size_t i = kept + 1; i < 4; ++i)
        out_[out_.size() - 4 + i] = '=';
}

void Base64Sink::emit()
{
    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const uint32_t group = uint32_t(pending_[0]) << 16 | uint32_t(pending_[1]) << 8 | pending_[2];
    for (int shift = 18; shift >= 0; shift -= 6)
        out_ += kDigits[group >> shift & 0x3F];
    count_ = 0;
}

} // namespace wmfcli
