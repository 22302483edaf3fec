// Helpers of the accounts output tests: a declarant's EMPRE row with the fields given, files of
// the drive root read back, the independent XML checker (xmllint, Debian's libxml2-utils) run on a
// file, and the key lines of an XML accounts file taken apart.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ui/context.h"
#include "ui/dialogs.h"
#include "ui/tables.h"
#include "runtime/format/format.h"

namespace accounts_test {

// Appends declarant n's EMPRE row: the texts given (UTF-8, stored in code page 850), the period
// and the status fields; n becomes the current declarant.
inline void add_company(int n, const std::map<std::string, std::string>& texts, tlv::Date perini, tlv::Date perfin,
                        const std::string& cuenta = "- ", const std::string& memoria = "- ") {
    tlv::table::Workspace& w = tlv::db();
    w.select("EMPRE");
    ASSERT_TRUE(w.ADDREC(0));
    tlv::table::Area& a = w.cur();
    ASSERT_TRUE(a.put_num("NUMERO", n));
    for (const auto& [field, value] : texts) ASSERT_TRUE(a.put_text(field, tlv::cp(value))) << field;
    ASSERT_TRUE(a.put_date("PERINI", perini.jd));
    ASSERT_TRUE(a.put_date("PERFIN", perfin.jd));
    ASSERT_TRUE(a.put_text("ESTADO", "- "));
    ASSERT_TRUE(a.put_text("CUENTA", cuenta));
    ASSERT_TRUE(a.put_text("MEMORIA", memoria));
    EXPECT_TRUE(a.unlock());
    tlv::prog().MNUMERO = n;
}

inline tlv::Date ymd(int y, int m, int d) { return tlv::Date::from_ymd(y, m, d); }

inline std::string read_bytes(const std::string& host_path) {
    std::ifstream in(host_path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline bool exists(const std::string& host_path) { return std::filesystem::exists(host_path); }

// xmllint's verdict on a file: true when well-formed; its complaints in `out`.
inline bool xmllint_ok(const std::string& host_path, std::string& out) {
    const std::string cmd = "xmllint --noout '" + host_path + "' 2>&1";
    out.clear();
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return false;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    return ::pclose(p) == 0;
}

// The lines of a file whose lines are separated by CR LF.
inline std::vector<std::string> crlf_lines(const std::string& bytes) {
    std::vector<std::string> out;
    size_t i = 0;
    for (;;) {
        const size_t e = bytes.find("\r\n", i);
        out.push_back(bytes.substr(i, e == std::string::npos ? std::string::npos : e - i));
        if (e == std::string::npos) break;
        i = e + 2;
    }
    return out;
}

// The (code, value) pairs of the key lines, in file order.
inline std::vector<std::pair<long, std::string>> keys_of(const std::vector<std::string>& lines) {
    static const std::string open = "<Clave><Codigo>", mid = "</Codigo><Valor>", close = "</Valor></Clave>";
    std::vector<std::pair<long, std::string>> out;
    for (const std::string& l : lines) {
        if (l.rfind(open, 0) != 0) continue;
        const size_t m = l.find(mid);
        EXPECT_NE(m, std::string::npos) << l;
        EXPECT_EQ(l.substr(l.size() - close.size()), close) << l;
        out.emplace_back(std::stol(l.substr(open.size(), m - open.size())),
                         l.substr(m + mid.size(), l.size() - m - mid.size() - close.size()));
    }
    return out;
}

// The value of a key, or "(absent)".
inline std::string value_of(const std::vector<std::pair<long, std::string>>& keys, long code) {
    for (const auto& [c, v] : keys)
        if (c == code) return v;
    return "(absent)";
}

}  // namespace accounts_test
