// Helpers of the maintenance tests: this year's tables written before a program directory's first
// start, the program's tables read back with the table store, and a previous-year installation.
#pragma once
#include <string>
#include <vector>

#include "flow.h"
#include "model/layouts.h"
#include "runtime/table/table.h"

namespace tlvtest {

// Renames the shipped empty templates to tables and writes declarant `numero` of this year
// ("DE ESTE AÑO") with a reservation mark, four "B " rows and an "A1" row in DATOS and an "I3"
// row in CARAC. The first start of the program builds the indexes.
void write_current_year(const flow::Install& in, int numero);

// The program's EMPRE, CARAC and DATOS (areas 2-4, their aliases) opened shared with the index
// files found in the directory, which must name the program's keys.
struct Tables {
    explicit Tables(const std::string& dir, bool deleted_hidden = true);
    tlv::table::Workspace w;
    bool ok = true;
    std::string why;
    tlv::table::Area& empre() { return *w.area(2); }
    // Rows whose key is the declarant's record type.
    int count(const char* alias, int numero, const std::string& type);
};

// The bytes of a file ("" when missing).
std::string file_bytes(const std::string& path);

// The output of a Python program run by Debian's /usr/bin/python3; ok false when it failed.
std::string run_python(const std::string& program, bool& ok);

}  // namespace tlvtest
