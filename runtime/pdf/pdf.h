// PDF output of print jobs: the bytes a job sends to the printer, turned into sheets as a printer
// feeds them, drawn one PDF page per sheet in a monospaced font. Knows the printer language of the
// output device and nothing of what is printed.
//
// Sheets. The printer bytes are read as a line printer reads them:
//   - ESC "C" n sets the form length to n lines (n > 0); any other ESC and the byte after it are
//     ignored;
//   - CR (0D) takes the head to column 0 of the line; LF (0A) to the next line, and past the last
//     line of the form to the top of the next sheet; FF (0C) ejects the sheet;
//   - every other byte below 32 (and 7F) is ignored; a printable byte lands at the head and the
//     head moves one column on. A blank over a character leaves the character (the head went back
//     over the line to reach a later column); any other character takes the place of what was
//     there, as a figure written over a caption's blanks.
// A sheet on which nothing was printed is not a page (the eject after the last page, or an eject
// at the top of a fresh sheet, feeds no paper).
//
// Pages. A4, portrait; landscape when a line of the sheet is wider than 80 columns. DejaVu Sans
// Mono (fonts-dejavu-core), whose glyphs cover code page 850 (Spanish letters, box drawing,
// shading), sized so that the form's lines and the widest line fit within 1.27 cm margins; each
// line is one run of text at its row, so columns line up as on paper and a PDF reader gives the
// line back. Bytes are turned into characters by the code page 850 table of the console.
//
// The PDF library (cairo with its PDF surface) is loaded the first time a PDF is drawn (dlopen),
// not linked: it and the libraries it brings (fontconfig, freetype, pixman, libpng ...) would cost
// every start of the program.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tlv::pdf {

// One sheet of paper: its lines from the top, in code page 850, trailing blanks removed.
struct Sheet {
    std::vector<std::string> lines;
    int form_length = 0;   // lines of the form the sheet was fed with
    int width() const;     // the widest line
};

// The sheets that printer bytes make; `form_length` until an ESC "C" sets another.
std::vector<Sheet> sheets_of(std::string_view printer_bytes, int form_length);

// Whether PDFs can be drawn on this system; `why` says what is missing when not.
bool available(std::string* why = nullptr);

// Draws the sheets as a PDF document (its bytes). False, with `why`, when the library is missing
// or fails. `title` (code page 850) goes into the document's properties.
bool render(const std::vector<Sheet>& sheets, const std::string& title, std::string& pdf_bytes,
            std::string* why = nullptr);

// Draws the sheets and replaces the file at `host_path` as one step (platform::replace_file): a
// PDF that cannot be drawn or written leaves the old file, or none, and never a partial one.
[[nodiscard]] bool write_file(const std::string& host_path, const std::vector<Sheet>& sheets,
                              const std::string& title, std::string* why = nullptr);

}  // namespace tlv::pdf
