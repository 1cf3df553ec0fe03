// The text of an SVG document: numbers and lengths as it writes them, colours, UTF-8 escaped for
// XML, and binary data as base64 written on as it comes.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <string>

#include "draw/byte_sink.h"
#include "wmfsrc/host.h"

namespace wmfcli {

// A number as SVG takes it: whole numbers plain, others to three decimals without trailing
// zeros (a device unit is far below an output pixel in most pictures).
std::string svgNumber(double value);

// A length as Cairo's SVG surface wrote the page's size: six decimals without trailing zeros, in
// millimetres.
std::string svgMillimetres(double value);

// "#rrggbb".
std::string hexColor(uint8_t red, uint8_t green, uint8_t blue);
std::string hexColor(const ColorSlot &color);

// UTF-8 as XML character data or an attribute value: markup characters escaped, invalid bytes
// as U+FFFD, and the characters XML cannot hold (controls but tab, line feed and return, and
// U+FFFE, U+FFFF) left out.
std::string xmlEscaped(const std::string &utf8);

// The number of characters (code points) of valid UTF-8.
size_t characterCount(const std::string &utf8);

// A base64 encoder writing into a string as bytes come, handing it on whenever it holds flushAt
// bytes or more, so that a large image is never held whole.
class Base64Sink : public ByteSink {
public:
    Base64Sink(std::string &out, size_t flushAt, std::function<void()> handOn);
    bool write(const uint8_t *data, size_t length) override;
    // Writes the last group, padded.
    void finish();

private:
    void emit();

    std::string &out_;
    size_t flushAt_;
    std::function<void()> handOn_;
    uint8_t pending_[3] = {};
    size_t count_ = 0;
};

} // namespace wmfcli
