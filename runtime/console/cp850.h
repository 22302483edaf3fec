// Code page 850 <-> Unicode / UTF-8.
//
// The program keeps every text in code page 850 (one byte per character);
// conversion happens only at the edges: UTF-8 source literals, the terminal,
// the headless rendering and the exports.
//
// Two views of the 256 bytes:
//  - the codec (cp850_to_unicode / cp850_to_utf8 / utf8_to_cp850) is the
//    standard code page: bytes 0x00-0x1F and 0x7F are the ASCII control
//    characters, so line ends, form feeds and escapes in print files survive;
//    it is a bijection between the 256 bytes and 256 code points;
//  - the glyph view (cp850_glyph / cp850_glyphs_to_utf8) is what a screen
//    cell shows: 0x00 is a blank, 0x01-0x1F are the classic PC glyphs
//    (smileys, card suits, arrows ...) and 0x7F is the house glyph.
//    utf8_to_cp850 does not map those glyphs back (they give '?'), so that a
//    UTF-8 text never turns into control bytes by accident.
#pragma once

#include <string>
#include <string_view>

namespace tlv {

// Unicode code point of a code page 850 byte (control bytes map to themselves).
char32_t cp850_to_unicode(unsigned char b);

// Code point a screen cell holding this byte shows.
char32_t cp850_glyph(unsigned char b);

// Code page 850 byte of a code point, or -1 when the code page has none.
int unicode_to_cp850(char32_t c);

// Whole-text conversions. utf8_to_cp850 gives '?' for every character the
// code page lacks and for every byte of a malformed UTF-8 sequence.
std::string cp850_to_utf8(std::string_view cp850);
std::string utf8_to_cp850(std::string_view utf8);

// UTF-8 of the glyphs a screen shows for these bytes.
std::string cp850_glyphs_to_utf8(std::string_view cp850);

// Appends the UTF-8 encoding of one code point.
void append_utf8(std::string& out, char32_t c);

// Decodes one UTF-8 character starting at text[pos]; advances pos. Returns
// U+FFFD for a malformed sequence (advancing by one byte).
char32_t next_utf8(std::string_view text, size_t& pos);

// Upper-casing in code page 850: a-z and every letter of the upper half whose
// capital the code page holds (ñ, ç, ü, á, é, í, ó, ú, à, è, ò, â, ê, ô, ...);
// every other byte is kept, so a text keeps its length ("ß" stays, its capital
// being two letters; "ÿ", "µ" and "ƒ" stay, the code page lacking theirs).
unsigned char cp850_upper(unsigned char b);
std::string cp850_upper(std::string_view text);

}  // namespace tlv
