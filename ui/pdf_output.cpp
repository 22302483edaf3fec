/*
 * Turns the sheets file of a finished print job into a PDF, then opens it or says where it is.
 * pdf_name and pdf_sheets_file derive both names from one prefix, so the job prints into the .PRN
 * file that pdf_finish later reads whole. pdf_finish then deletes that file and hands its bytes to
 * the pdf library, cut into sheets by the page length MLONG. Each failure is told with notice and
 * answered with false, and no later step runs.
 */
#include "ui/pdf_output.h"

#include <unistd.h>

#include <cstdio>

#include "ui/context.h"
#include "ui/dialogs.h"
#include "runtime/console/console.h"
#include "runtime/console/cp850.h"
#include "runtime/device/device.h"
#include "runtime/pdf/pdf.h"
#include "runtime/platform/platform.h"

namespace tlv {

namespace {

std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The message line holds 75 characters from column 4.
constexpr size_t kMessageWidth = 75;

}  // namespace

bool pdf_chosen() { return prog().mem("MMEMPDF") == "+"; }

std::string pdf_name(const std::string& prefix, int number) {
    // At least three digits: 7 gives "RENTA007.PDF" and 1234 gives "RENTA1234.PDF".
    if (number < 0) return prefix + ".PDF";
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", number);
    return prefix + digits + ".PDF";
}

std::string pdf_sheets_file(const std::string& pdf_name) {
    // Only the last dot is cut, so "RENTA007.PDF" gives "RENTA007.PRN"; a name without a dot gets
    // ".PRN" added.
    const size_t dot = pdf_name.rfind('.');
    return (dot == std::string::npos ? pdf_name : pdf_name.substr(0, dot)) + ".PRN";
}

bool pdf_finish(const std::string& name, const std::string& title) {
    const Program& p = prog();
    const std::string sheets_host = platform::resolve(pdf_sheets_file(name));
    std::string bytes;
    // Sheets cut short (a full disk) are told, never drawn as if they were whole.
    const bool read = !output().file_write_failed() && platform::read_regular_file(sheets_host, bytes);
    ::unlink(sheets_host.c_str());
    // The sheets file is already unlinked in either case, so a failed read leaves no sheets file
    // behind.
    if (!read) {
        notice(cp("¡ ERROR AL GRABAR ") + pdf_sheets_file(name) + " ! ... ");
        return false;
    }
    const std::string host = platform::resolve(name);
    if (!pdf::available()) {
        notice(cp("¡ NO SE PUEDE GENERAR ") + name + cp(" (FALTA LA BIBLIOTECA PDF) ! ... "));
        return false;
    }
    if (!pdf::write_file(host, pdf::sheets_of(bytes, static_cast<int>(p.MLONG)), title)) {
        notice(cp("¡ ERROR AL GRABAR ") + name + " ! ... ");
        return false;
    }
    const std::string viewer = trim(p.mem("MMEMDIRPDF"));
    const std::string word = viewer.substr(0, viewer.find(' '));
    // Only the viewer's first word is looked up as a program; in headless mode it is run without
    // that check.
    if (!viewer.empty() && (platform::headless() || !platform::find_program(word).empty())) {
        platform::run_program(viewer + " " + name);
        return true;
    }
    // No viewer for PDFs: where the file is.
    const std::string lead = "PDF GRABADO EN ", tail = " ... ";
    std::string where = utf8_to_cp850(host);
    const size_t room = kMessageWidth - lead.size() - tail.size();
    // room is 75 - 15 - 5 = 55, so a longer path keeps its last 52 characters behind "...", which
    // makes exactly 55.
    if (where.size() > room) where = "..." + where.substr(where.size() - (room - 3));
    message(lead + where + tail);
    console().inkey(0);
    return true;
}

}  // namespace tlv
