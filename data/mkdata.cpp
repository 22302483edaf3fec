// tlvmkdata TEXTDIR OUTDIR: builds the files shipped with the program into OUTDIR:
//   TLVTEXTO.DBF   the screen-text table, from the readable sources TEXTDIR/*.txt taken in name
//                  order (UTF-8 -> code page 850)
//   TLVEMPRE.RES, TLVCARAC.RES, TLVDATOS.RES   the empty table templates
//   TLVMEMOR.RES   the settings template (values for the settings without a built-in default)
//   TLVSOLO1.NEG   the marker file copied by the configuration screen
// A fresh program directory is a copy of OUTDIR.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "model/layouts.h"
#include "runtime/console/cp850.h"
#include "runtime/memfile/memfile.h"
#include "runtime/table/dbf.h"

using namespace tlv;

namespace {

// The key comes from the most recent "@@" line, and the text is one source line in code page 850.
struct Row {
    std::string key, text;
};

// Rows from each file are appended to those already parsed; duplicate keys are not checked. The
// first error stops parsing and puts the file and line number into err.
bool parse_source(const std::string& path, std::vector<Row>& rows, std::string& err) {
    std::ifstream in(path);
    if (!in) {
        err = "cannot read " + path;
        return false;
    }
    std::string line, key;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        // Removes the carriage return of CRLF sources, so it is neither converted nor counted in
        // the width.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("##", 0) == 0) continue;
        if (line.rfind("@@ ", 0) == 0) {
            size_t a = line.find('"'), b = line.rfind('"');
            // With a single quote, a equals b, so a key needs two quotes. For example, @@ "IG"
            // sets the key IG.
            if (a == std::string::npos || b <= a) {
                err = path + ":" + std::to_string(n) + ": key must be quoted";
                return false;
            }
            key = line.substr(a + 1, b - a - 1);
            if (key.empty() || static_cast<int>(key.size()) > model::kTextoKeyWidth) {
                err = path + ":" + std::to_string(n) + ": bad key";
                return false;
            }
            continue;
        }
        // Every other line, empty ones included, becomes a row under the current key.
        if (key.empty()) {
            err = path + ":" + std::to_string(n) + ": text before the first key";
            return false;
        }
        std::string text = utf8_to_cp850(line);
        // The width is checked after conversion, because each code page 850 character is one byte,
        // so "ñ" counts once.
        if (static_cast<int>(text.size()) > model::kTextoTextWidth) {
            err = path + ":" + std::to_string(n) + ": line longer than 78 characters";
            return false;
        }
        rows.push_back({key, text});
    }
    return true;
}

// The table is always created. With null or empty rows the empty file is the template; otherwise
// all rows are built in one buffer, written from row 1 in a single call, and then counted.
bool write_table(const std::string& path, const std::vector<table::FieldDef>& fields, const std::vector<Row>* rows) {
    table::Err e;
    std::string msg;
    if (!table::Dbf::create(path, fields, e, msg)) {
        std::cerr << "tlvmkdata: " << path << ": " << msg << "\n";
        return false;
    }
    if (!rows || rows->empty()) return true;
    auto dbf = table::Dbf::open(path, true, e, msg);
    if (!dbf) {
        std::cerr << "tlvmkdata: " << path << ": " << msg << "\n";
        return false;
    }
    std::string buf(static_cast<size_t>(dbf->record_length()) * rows->size(), ' ');
    for (size_t i = 0; i < rows->size(); ++i) {
        char* row = buf.data() + i * dbf->record_length();
        dbf->blank_row(row);
        dbf->put_text(row, 0, (*rows)[i].key);
        dbf->put_text(row, 1, (*rows)[i].text);
    }
    if (!dbf->write_rows_at_end(1, static_cast<long>(rows->size()), buf.data()) ||
        !dbf->set_count(static_cast<long>(rows->size()))) {
        std::cerr << "tlvmkdata: " << path << ": write failed\n";
        return false;
    }
    return true;
}

bool write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // The stream state reports both a file that could not be opened and a write that failed.
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: tlvmkdata TEXTDIR OUTDIR\n";
        return 2;
    }
    std::string src = argv[1], out = argv[2];
    std::vector<std::string> sources;
    for (const auto& e : std::filesystem::directory_iterator(src))
        if (e.path().extension() == ".txt") sources.push_back(e.path().string());
    // directory_iterator gives no fixed order, so sorting makes the rows come out by file name,
    // then by line.
    std::sort(sources.begin(), sources.end());
    std::vector<Row> rows;
    std::string err;
    for (const auto& file : sources)
        if (!parse_source(file, rows, err)) {
            std::cerr << "tlvmkdata: " << err << "\n";
            return 1;
        }
    // && stops at the first table that fails, so the later files are not written and the program
    // exits with 1.
    bool ok = write_table(out + "/TLVTEXTO.DBF", model::texto_fields(), &rows) &&
              write_table(out + "/TLVEMPRE.RES", model::empre_fields(), nullptr) &&
              write_table(out + "/TLVCARAC.RES", model::carac_fields(), nullptr) &&
              write_table(out + "/TLVDATOS.RES", model::datos_fields(), nullptr);
    MemStore m;
    m.set_text("MMEMCOLOR", "+");
    m.set_text("MMEMCONFIR", "-");
    m.set_number("MMEMCURSOR", 1);
    m.set_text("MMEMAVISO", "\x07");
    m.set_number("MMEMPAGINA", 66);
    m.set_text("MMEMDIRANT", "TLVI18  ");
    ok = ok && write_file(out + "/TLVMEMOR.RES", mem_encode(m, "MMEM*"));
    ok = ok && write_file(out + "/TLVSOLO1.NEG", "TALVERO-19\r\n");
    return ok ? 0 : 1;
}
