// The configuration screen's save: a settings file whose writing fails on the disk (through the
// failure seam) is told, stays as it was, and the marker file that follows it is left alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ui/context.h"
#include "ui/settings.h"
#include "failing_file.h"
#include "program.h"
#include "tests/entry/amounts_support.h"

namespace {

using failing_file::FileGoneBad;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ConfigurationScreen, AFailingSaveIsToldAndLeavesTheFileAndTheMarkerAsTheyWere) {
    for (FileGoneBad::At at : {FileGoneBad::At::Write, FileGoneBad::At::Sync, FileGoneBad::At::Rename}) {
        SCOPED_TRACE(static_cast<int>(at));
        tlvtest::ProgramFixture pf;
        const std::string file = pf.path(tlv::kSettingsFile);
        const std::string before = slurp(file);
        ASSERT_FALSE(before.empty());
        // A save would make the marker file of the single-workstation setting.
        tlv::prog().MMEM.set_text("MMEMSOLO1", "+");
        FileGoneBad disk("TLVMEMOR.MEM", at);
        std::string shown;
        {
            failing_file::Seam seam(&disk);
            amounts_test::play(pf, {{"{Enter}", [&] { shown = pf.row(23); }}, {"{Enter}", {}}});
            tlv::ENTRAMAN_CONFIG();
        }
        EXPECT_GT(disk.failures(), 0);
        EXPECT_NE(shown.find("¡ ERROR AL GRABAR TLVMEMOR.MEM ! LOS DATOS NO SE HAN GUARDADO"), std::string::npos)
            << shown;
        EXPECT_EQ(slurp(file), before);
        EXPECT_FALSE(std::filesystem::exists(pf.path("TLVSOLO1.POS")));
        EXPECT_EQ(pf.keys_left(), 0u);
    }
    // Without the failure the same answer saves the file and makes the marker.
    tlvtest::ProgramFixture pf;
    tlv::prog().MMEM.set_text("MMEMSOLO1", "+");
    amounts_test::play(pf, {{"{Enter}", {}}});
    tlv::ENTRAMAN_CONFIG();
    EXPECT_TRUE(std::filesystem::exists(pf.path("TLVSOLO1.POS")));
}

}  // namespace
