// The program's tables: the one workspace, opening the four tables at start-up (templates and
// indexes made when missing), closing them, and the screen-text blocks.
#pragma once
#include <string>
#include <string_view>

#include "runtime/table/table.h"

namespace tlv {

table::Workspace& db();
// Opens TEXTO, EMPRE, CARAC and DATOS in areas 1-4 (a missing table taken from its shipped
// template, a missing or unusable index built again) and makes EMPRE current. On failure closes
// whatever was opened and names the file in `failed`.
bool open_tables(std::string& failed);
void close_tables();
bool select_area(std::string_view alias);
void set_deleted_hidden(bool hidden);
// Draws a screen's title and fixed text from the screen-text table: the block of `code`, or with
// "NO" the block that follows the last one drawn.
bool F_TITULO(std::string_view code);

// After a write of the tables: when it failed (a refused lock, a full disk, an I/O error), tells
// the user on the message line which table could not be written and waits for a key. Returns `ok`.
bool report_write(bool ok);
// The DOS name of the table in the workspace's current area ("TLVDATOS.DBF").
std::string current_table_file();

}  // namespace tlv
