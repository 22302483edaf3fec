// Fuzz target: the settings file reader. Whatever the bytes, reading them never fails or reads out
// of bounds, and what was read is written and read back to the same values.
#include "runtime/memfile/memfile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tlv::MemStore s;
    tlv::mem_decode(s, std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string once = tlv::mem_encode(s, "*");
    tlv::MemStore again;
    tlv::mem_decode(again, once);
    if (tlv::mem_encode(again, "*") != once) std::abort();
    return 0;
}

std::vector<std::string> tlv_fuzz_seeds() {
    tlv::MemStore s;
    s.set_text("MMEMDOS", "+");
    s.set_text("MMEMDIRWIN", "C:\\WINDOWS\\NOTEPAD");
    s.set_number("MMEMPAGINA", 66);
    s.set_number("MMEMX", 1.5, 2);
    s.set("MMEMFECHA", tlv::MemValue::date(2458849));
    s.set("MMEMHORA", tlv::MemValue::datetime(2458849.5));
    s.set("MMEMSI", tlv::MemValue::boolean(true));
    std::string file = tlv::mem_encode(s, "*");
    // The 41 bytes that once read a date out of range: a date record holding 1e300.
    std::string date(32, '\0');
    date.replace(0, 5, "MMEMD");
    date[11] = static_cast<char>(0xC4);
    date[16] = 1;
    double big = 1e300;
    date.append(reinterpret_cast<const char*>(&big), 8);
    date += '\x1A';
    return {file, date, std::string(1, '\x1A')};
}
