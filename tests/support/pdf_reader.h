// PDFs read back with poppler's tools (pdfinfo, pdftotext), an independent reader, and held
// against the print file of the same job: the figures and captions of every printed line found, in
// order, on the PDF page of its sheet.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/console/cp850.h"

namespace tlvtest {

using PageLines = std::vector<std::string>;

inline std::string command_output(const std::string& cmd) {
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
    return out;
}

inline std::vector<std::string> text_lines(const std::string& text, const std::string& sep = "\n") {
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t next; (next = text.find(sep, at)) != std::string::npos; at = next + sep.size())
        lines.push_back(text.substr(at, next - at));
    if (at < text.size()) lines.push_back(text.substr(at));
    return lines;
}

// Pages of a PDF by pdfinfo; -1 when it cannot be read.
inline int pdf_page_count(const std::string& pdf) {
    for (const std::string& l : text_lines(command_output("pdfinfo '" + pdf + "' 2>/dev/null")))
        if (l.rfind("Pages:", 0) == 0) return std::stoi(l.substr(6));
    return -1;
}

// The lines of page n (from 1) as pdftotext lays them out at a fixed pitch of 6 points (a portrait
// sheet of 66 lines: every row and column in its place, behind the six columns of the margin), UTF-8.
inline PageLines pdf_page_lines(const std::string& pdf, int page) {
    const std::string n = std::to_string(page);
    std::string text = command_output("pdftotext -fixed 6 -f " + n + " -l " + n + " '" + pdf + "' - 2>/dev/null");
    if (!text.empty() && text.back() == '\f') text.pop_back();
    PageLines lines = text_lines(text);
    for (std::string& l : lines) l.erase(0, std::min(l.find_first_not_of(' '), std::min<size_t>(6, l.size())));
    return lines;
}

// The sheets a printer makes of a print file's pages (code page 850 text in CR LF lines; pages
// separated by a line of 79 "-" when `separated`): each page cut every `form_length` lines, UTF-8.
inline std::vector<PageLines> print_file_sheets(const std::string& file, int form_length, bool separated) {
    std::vector<PageLines> pages(1);
    for (const std::string& l : text_lines(file, "\r\n")) {
        if (separated && l == std::string(79, '-')) {
            pages.emplace_back();
            continue;
        }
        pages.back().push_back(tlv::cp850_to_utf8(l));
    }
    std::vector<PageLines> sheets;
    for (PageLines& p : pages) {
        while (!p.empty() && p.back().find_first_not_of(' ') == std::string::npos) p.pop_back();
        for (size_t at = 0; at < p.size(); at += static_cast<size_t>(form_length))
            sheets.emplace_back(p.begin() + static_cast<long>(at),
                                p.begin() + static_cast<long>(std::min(p.size(), at + static_cast<size_t>(form_length))));
    }
    return sheets;
}

inline std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> w;
    std::istringstream in(line);
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

// Whether the words appear in the line in their order.
inline bool words_in(const std::vector<std::string>& ws, const std::string& line) {
    size_t at = 0;
    for (const std::string& w : ws) {
        const size_t p = line.find(w, at);
        if (p == std::string::npos) return false;
        at = p + w.size();
    }
    return true;
}

// One PDF page per sheet, and every non-blank line of each sheet found on its page: its words, in
// their order, on one line of the page, the page's lines taken in order.
inline ::testing::AssertionResult pdf_holds_sheets(const std::string& pdf, const std::vector<PageLines>& sheets) {
    const int pages = pdf_page_count(pdf);
    if (pages != static_cast<int>(sheets.size()))
        return ::testing::AssertionFailure() << pdf << ": " << pages << " pages, " << sheets.size() << " printer sheets";
    int lines = 0;
    for (size_t s = 0; s < sheets.size(); ++s) {
        const PageLines page = pdf_page_lines(pdf, static_cast<int>(s) + 1);
        size_t next = 0;
        for (const std::string& l : sheets[s]) {
            const std::vector<std::string> ws = words(l);
            if (ws.empty()) continue;
            while (next < page.size() && !words_in(ws, page[next])) ++next;
            if (next == page.size())
                return ::testing::AssertionFailure() << "page " << s + 1 << ": line not found in order: \"" << l << "\"";
            ++next;
            ++lines;
        }
    }
    return ::testing::AssertionSuccess() << lines << " lines found";
}

}  // namespace tlvtest
