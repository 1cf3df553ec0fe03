// Text runs as the renderer draws them: the bytes a run stores, turned into UTF-8 through the
// code page its character-set code names, or through the glyph table of a symbol font.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

namespace wmfcli {

// The iconv name of the code page behind a host character-set code; CP1252 for the codes that
// name none (ANSI, default, symbol, OEM and the rest).
const char *codePageOf(uint32_t textCharset);

// The run's bytes as UTF-8. fontCharset and faceName come from the run's FontDesc: a font named
// Symbol, whatever its charset, and one named Wingdings with the symbol charset (3) have their
// own glyph tables, mapped to the Unicode characters that look alike. Everything else goes through
// the code page of textCharset, and, when the bytes are not valid there, through CP1252 and then
// Latin-1, which takes any byte.
std::string textToUtf8(std::string_view bytes, uint32_t textCharset, uint32_t fontCharset,
                       const char *faceName);

// The advance of each character textToUtf8 makes of the bytes, from one advance per byte (as
// many as the bytes): a two-byte character of a double-byte code page takes the sum of its
// bytes' advances, every other character its byte's. A string cut inside a two-byte character
// gives its last byte a character of its own, as a code page that refuses it does.
std::vector<int32_t> characterAdvances(std::string_view bytes, const int16_t *advances,
                                       uint32_t textCharset, uint32_t fontCharset,
                                       const char *faceName);

} // namespace wmfcli
