// PDF output of the print jobs (the return view, the accounts view, the listings), chosen on the
// configuration screen by MMEMPDF "+" in place of the printer and the print file.
//
// A PDF job prints exactly as to the printer (page-length command, a header at the top of every
// sheet, sheets ejected), its bytes kept in a sheets file beside the PDF (the PDF's name with
// ".PRN"); at its end the sheets become the PDF, replaced whole (runtime/pdf), and the sheets file
// is removed. The PDF is then opened with the PDF viewer MMEMDIRPDF when one is set and found on
// this system; otherwise the message line says where the file is. A PDF that cannot be drawn or
// written is told on the message line and leaves no partial file.
#pragma once
#include <string>

namespace tlv {

// Whether printing makes a PDF (MMEMPDF "+"; a settings file without it: no).
bool pdf_chosen();
// The PDF of a job in the program directory: the prefix and the declarant's number with three
// digits ("RENTA007.PDF"); number < 0: the prefix alone ("LISTLVIE.PDF").
std::string pdf_name(const std::string& prefix, int number = -1);
// The sheets file that stands for the printer while the job prints.
std::string pdf_sheets_file(const std::string& pdf_name);
// Ends a PDF job whose printer target was closed: the sheets file drawn into the PDF and removed,
// then the PDF shown or its place told. `title` (code page 850) names the document. False when a
// failure was told.
bool pdf_finish(const std::string& pdf_name, const std::string& title);

}  // namespace tlv
