// The generation dialog: the file is written under \AEAT\200 (the folder made when missing) and
// only then may the declaration be marked as filed; a refusal, a folder that cannot be made, a
// full disk or the answer "-" write nothing, leave no file and leave ESTADO as it was.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../entry/amounts_support.h"
#include "app/dialogs.h"
#include "filing_support.h"

using namespace tlv;
using namespace filing_test;
using amounts_test::play;
using amounts_test::status_of;

namespace fs = std::filesystem;

namespace {

constexpr int kN = 7;

void company(const std::string& estado, double result = 0.0) {
    add_company(kN, {{"ESTADO", estado}});
    put_texts(kN, "I3", {characteristics("0")});
    put_amounts(kN, "L5", {{tlv::model::L5_STATE_RESULT, result}});
    load(kN);
}

std::string file_path(const tlvtest::ProgramFixture& pf) { return pf.root + "/AEAT/200/20019007.TLV"; }

std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(FilingDialog, AWrittenFileMayBeMarkedFiledAndTheMarkFollowsTheAnswer) {
    for (const char* answer : {"+", "-"}) {
        SCOPED_TRACE(answer);
        tlvtest::ProgramFixture pf;
        company(std::string(answer) == "+" ? "- " : "+ ");
        std::string question, marking, brackets;
        play(pf, {{"", [&] { question = pf.row(23); }},
                  {"{Enter}", [&] { marking = pf.at(23, 4, 48), brackets = pf.at(23, 53, 19); }},
                  {answer, {}}});
        INTDIREC("P ");
        EXPECT_NE(question.find("¿ IMPRIMIR ?  [ ]  [-] Salir"), std::string::npos) << question;
        EXPECT_NE(pf.row(3).find(" 1.7.P.- PREPARAR FICHERO INTERNET : I. SOCIEDADES "), std::string::npos);
        EXPECT_EQ(pf.at(9, 10, 29), "con el nombre : 20019007.TLV.");
        EXPECT_EQ(marking, "¿ MARCAR COMO IMPRESA LA DECLARACION PROCESADA ?");
        EXPECT_EQ(brackets, "[ ] [+] Sí / [-] No");
        // The folder was made; the file is the composed one.
        const filing::Composed want = compose(kN);
        ASSERT_TRUE(want.ok());
        EXPECT_EQ(read(file_path(pf)), want.bytes);
        EXPECT_EQ(status_of(kN).substr(0, 2), std::string(answer) + " ");
    }
}

TEST(FilingDialog, TheVariantWithChangesInEquityHasItsTitleAndItsPages) {
    tlvtest::ProgramFixture pf;
    company("- ");
    play(pf, {{"{Enter}", [&] { EXPECT_NE(pf.row(3).find(" 1.7.E.- PREPARAR FICHERO INTERNET : I. SOCIEDADES+EC "), std::string::npos); }},
              {"+", {}}});
    INTDIREC("E ");
    EXPECT_EQ(read(file_path(pf)), compose(kN, "E").bytes);
    EXPECT_FALSE(records_of(read(file_path(pf)), "10000").empty());
}

TEST(FilingDialog, NothingIsWrittenOrMarkedWhenTheFileIsNotMade) {
    struct Case {
        const char* what;
        std::function<void(const tlvtest::ProgramFixture&)> prepare;
        double result;
        const char* keys;      // after the question
        const char* shown;     // on the message line before the last key, or nullptr
    };
    const Case cases[] = {
        {"the answer minus", [](const tlvtest::ProgramFixture&) {}, 0.0, "-", nullptr},
        {"a refund with no account",
         [](const tlvtest::ProgramFixture&) {}, -50.0, "{Enter}", "FALTA LA CUENTA PARA LA DEVOLUCIÓN O LA RENUNCIA ! FICHERO NO GENERADO"},
        {"a folder that cannot be made",
         [](const tlvtest::ProgramFixture& pf) { std::ofstream(pf.root + "/AEAT") << "not a folder"; }, 0.0, "{Enter}",
         "¡ NO SE PUEDE CREAR LA CARPETA \\AEAT\\200 ! FICHERO NO GENERADO"},
        {"a full disk",
         [](const tlvtest::ProgramFixture&) {
             // Files may not grow past 1,000 bytes: the file's write fails as on a full disk.
             ::signal(SIGXFSZ, SIG_IGN);
             struct rlimit lim;
             ::getrlimit(RLIMIT_FSIZE, &lim);
             lim.rlim_cur = 1000;
             ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lim), 0);
         },
         0.0, "{Enter}", "¡ ERROR AL GRABAR \\AEAT\\200\\20019007.TLV ! FICHERO NO GENERADO"},
        {"a folder linked out of the drive root",
         [](const tlvtest::ProgramFixture& pf) {
             fs::create_directories(pf.root + "-outside");
             fs::create_directory_symlink(pf.root + "-outside", pf.root + "/AEAT");
         },
         0.0, "{Enter}", "¡ NO SE PUEDE CREAR LA CARPETA \\AEAT\\200 ! FICHERO NO GENERADO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tlvtest::ProgramFixture pf;
        company("- ", c.result);
        c.prepare(pf);
        std::string shown;
        if (c.shown)
            play(pf, {{c.keys, [&] { shown = pf.row(23); }}, {"{Enter}", {}}});
        else
            play(pf, {{c.keys, {}}});
        INTDIREC("P ");
        struct rlimit lim;
        ::getrlimit(RLIMIT_FSIZE, &lim);
        lim.rlim_cur = lim.rlim_max;
        ::setrlimit(RLIMIT_FSIZE, &lim);
        if (c.shown) {
            EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
        }
        // No marking question was asked (the keys would have run out) and the status is as it was.
        EXPECT_EQ(status_of(kN).substr(0, 2), "- ");
        std::error_code ec;
        EXPECT_FALSE(fs::is_regular_file(file_path(pf), ec) || fs::is_symlink(file_path(pf), ec));
        EXPECT_FALSE(fs::exists(pf.root + "-outside/200", ec));
        fs::remove_all(pf.root + "-outside", ec);
    }
}

// A link planted under the file's name is replaced by the file, never written through; an earlier
// file is replaced whole.
TEST(FilingDialog, TheFileReplacesALinkPlantedUnderItsName) {
    tlvtest::ProgramFixture pf;
    company("- ", 0.0);
    fs::create_directories(pf.root + "/AEAT/200");
    const std::string victim = pf.root + "/victim";
    std::ofstream(victim) << "keep";
    ASSERT_EQ(::symlink(victim.c_str(), file_path(pf).c_str()), 0);
    std::string marking;
    play(pf, {{"{Enter}", [&] { marking = pf.at(23, 4, 48); }}, {"-", {}}});
    INTDIREC("P ");
    EXPECT_EQ(marking, "¿ MARCAR COMO IMPRESA LA DECLARACION PROCESADA ?");
    std::error_code ec;
    EXPECT_FALSE(fs::is_symlink(file_path(pf), ec));
    EXPECT_TRUE(fs::is_regular_file(file_path(pf), ec));
    std::ifstream in(victim);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "keep");
}
