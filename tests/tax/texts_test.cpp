// The screen texts of the tax screens, read from the sources the shipped text table is built from:
// every screen is a block of 19 rows (title, one row not shown, 17 lines), each sequence has its
// number of screens, every line fits the 78 characters of the table in code page 850, and the
// equity screens have their screen number where the table-2 screens overwrite it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "runtime/console/cp850.h"

namespace {

struct Row {
    std::string file;
    int line;
    std::string text;   // code page 850
};

std::map<std::string, std::vector<Row>> read_texts() {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(TLV_TEXTS_DIR))
        if (e.path().extension() == ".txt") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    std::map<std::string, std::vector<Row>> keys;
    for (const auto& f : files) {
        std::ifstream in(f);
        std::string line, key;
        int n = 0;
        while (std::getline(in, line)) {
            ++n;
            if (line.rfind("##", 0) == 0) continue;
            if (line.rfind("@@ ", 0) == 0) {
                key = line.substr(line.find('"') + 1, line.rfind('"') - line.find('"') - 1);
                continue;
            }
            keys[key].push_back({f, n, tlv::utf8_to_cp850(line)});
        }
    }
    return keys;
}

TEST(TaxScreenTexts, SequencesOfNineteenRowScreens) {
    const auto keys = read_texts();
    const std::pair<const char*, int> sequences[] = {{"AJ", 6}, {"L ", 5}, {"D ", 12}, {"CO", 1},
                                                     {"TF", 2}, {"TR", 1}, {"L6", 1}, {"EC", 4}};
    for (const auto& [key, screens] : sequences) {
        ASSERT_TRUE(keys.count(key)) << "key \"" << key << "\"";
        const auto& rows = keys.at(key);
        EXPECT_EQ(rows.size(), static_cast<std::size_t>(19 * screens)) << "key \"" << key << "\"";
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_LE(rows[i].text.size(), 78u) << rows[i].file << ":" << rows[i].line;
            EXPECT_EQ(rows[i].text.find('?'), std::string::npos) << rows[i].file << ":" << rows[i].line << " outside code page 850";
            if (i % 19 == 0) {
                EXPECT_FALSE(rows[i].text.empty()) << "title of screen " << i / 19 + 1 << " of \"" << key << "\"";
            }
        }
    }
}

// A table-2 equity screen writes its number (group × 2) at row 3, column 59, over the number of
// the table-1 screen whose background it keeps; the title is centred in columns 1-78.
TEST(TaxScreenTexts, EquityScreenNumberAtColumn59) {
    const auto& rows = read_texts().at("EC");
    for (int g = 1; g <= 4; ++g) {
        std::string title = rows[static_cast<std::size_t>(19 * (g - 1))].text;
        const std::string shown = " " + title + " ";
        const int col = static_cast<int>(std::floor((1 + 78 - static_cast<int>(shown.size())) / 2.0));
        const int at = 59 - col;
        ASSERT_GE(at, 0);
        ASSERT_LT(at, static_cast<int>(shown.size()));
        EXPECT_EQ(shown[static_cast<std::size_t>(at)], static_cast<char>('0' + 2 * g - 1)) << title;
    }
}

}  // namespace
