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
#include "ui/dialogs.h"
#include "failing_file.h"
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

// The characters (screen cells) of a UTF-8 text.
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

// The file's write, sync, closing or rename failing on the disk (through the failure seam): the user
// is told, the file of an earlier run stays whole, and no mark is asked for or set.
TEST(FilingDialog, AFailingWriteIsToldLeavesTheEarlierFileAndSetsNoMark) {
    using failing_file::FileGoneBad;
    for (FileGoneBad::At at : {FileGoneBad::At::Write, FileGoneBad::At::Sync, FileGoneBad::At::Close,
                               FileGoneBad::At::Rename}) {
        SCOPED_TRACE(static_cast<int>(at));
        tlvtest::ProgramFixture pf;
        company("- ", 0.0);
        fs::create_directories(pf.root + "/AEAT/200");
        std::ofstream(file_path(pf)) << "an earlier run's file";
        FileGoneBad disk("20019007.TLV", at);
        std::string shown;
        {
            failing_file::Seam seam(&disk);
            play(pf, {{"{Enter}", [&] { shown = pf.row(23); }}, {"{Enter}", {}}});
            INTDIREC("P ");
        }
        EXPECT_GT(disk.failures(), 0);
        EXPECT_NE(shown.find("¡ ERROR AL GRABAR \\AEAT\\200\\20019007.TLV ! FICHERO NO GENERADO"), std::string::npos)
            << shown;
        EXPECT_EQ(read(file_path(pf)), "an earlier run's file");
        EXPECT_EQ(status_of(kN).substr(0, 2), "- ");
        EXPECT_EQ(pf.keys_left(), 0u);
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

// Every kind of refusal, played through the dialog from an empty folder: the message on the message
// line, no file, no marking question (the keys would run out) and ESTADO as it was.
TEST(FilingDialog, EveryRefusalShowsItsMessageAndLeavesNoFileAndTheStatusAsItWas) {
    struct Case {
        const char* what;
        double result;
        std::function<void(const tlvtest::ProgramFixture&)> prepare;   // after the company is made and loaded
        const char* shown;
        const char* periodo = "1";
    };
    const Case cases[] = {
        {"a payment with neither account nor cash", 10.0, [](const tlvtest::ProgramFixture&) {},
         "¡ FALTA LA CUENTA DE CARGO O EL INGRESO EN EFECTIVO ! FICHERO NO GENERADO"},
        {"an account whose check digits fail", 10.0,
         [](const tlvtest::ProgramFixture&) { put_texts(kN, "BA", {bank("9021000418450200051332")}); },
         "¡ LA CUENTA IBAN ES INCORRECTA ! FICHERO NO GENERADO"},
        {"a complementary return without the earlier receipt", 0.0,
         [](const tlvtest::ProgramFixture&) {
             put_texts(kN, "I3", {characteristics("0", {}, {{"FLAG8", "1"}})});
             load(kN);
         },
         "¡ FALTA EL JUSTIFICANTE DE LA DECLARACIÓN ANTERIOR ! FICHERO NO GENERADO"},
        {"a negative amount in an unsigned box", 0.0,
         [](const tlvtest::ProgramFixture&) { put_amounts(kN, "A1", {{3, -50.0}}); },
         "¡ PÁG. 12 CASILLA 00355: NEGATIVO NO ADMITIDO ! FICHERO NO GENERADO"},
        {"a letter as the kind of period", 0.0, [](const tlvtest::ProgramFixture&) {},
         "¡ PÁG. 01 POS. 125: DEBE SER NUMÉRICO ! FICHERO NO GENERADO", "A"},
        {"a letter in the earlier return's receipt", 0.0,
         [](const tlvtest::ProgramFixture&) {
             put_texts(kN, "I3", {characteristics("0", {}, {{"FLAG8", "1"}})});
             put_texts(kN, "BA", {bank("", "12345678901X3")});
             load(kN);
         },
         "¡ PÁG. 01 POS. 325: DEBE SER NUMÉRICO ! FICHERO NO GENERADO"},
        {"an amount beyond the fifteen whole digits of its field", 0.0,
         [](const tlvtest::ProgramFixture&) { prog().D.A_ACTI1[0] = 2e15; },   // the working array, as loaded
         "¡ PÁG. 03 CASILLA 00101: IMPORTE DEMASIADO GRANDE ! FICHERO NO GENERADO"},
        {"a file whose folder a link takes out of the drive root", 0.0,
         [](const tlvtest::ProgramFixture& pf) {
             fs::create_directories(pf.root + "-outside/200");
             fs::create_directory_symlink(pf.root + "-outside", pf.root + "/AEAT");
         },
         "¡ NO SE PUEDE CREAR \\AEAT\\200\\20019007.TLV ! FICHERO NO GENERADO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tlvtest::ProgramFixture pf;
        add_company(kN, {{"ESTADO", "- "}, {"PERIODO", c.periodo}});
        put_texts(kN, "I3", {characteristics("0")});
        put_amounts(kN, "L5", {{tlv::model::L5_STATE_RESULT, c.result}});
        load(kN);
        c.prepare(pf);
        std::string shown;
        play(pf, {{"{Enter}", [&] { shown = pf.at(23, 4, characters(c.shown)); }}, {"{Enter}", {}}});
        INTDIREC("P ");
        EXPECT_EQ(shown, c.shown);   // from column 4 of the message line
        EXPECT_EQ(status_of(kN).substr(0, 2), "- ");
        EXPECT_FALSE(fs::is_regular_file(file_path(pf)));
        std::error_code ec;
        fs::remove_all(pf.root + "-outside", ec);
    }
}

// A refused generation removes the file an earlier one left for the same declarant, which no
// longer matches the declaration, and says so after the refusal; another declarant's file and the
// status stay. Leaving the dialog with "-" refuses nothing and keeps the earlier file.
TEST(FilingDialog, ARefusalRemovesTheDeclarantsEarlierFileAndSaysSo) {
    struct Case {
        const char* what;
        std::function<void()> change;   // the declaration after the first file was written
        const char* keys;
        const char* refusal;            // nullptr: nothing refused
    };
    const Case cases[] = {
        {"the payment lost its account", [] { put_amounts(kN, "L5", {{tlv::model::L5_STATE_RESULT, 10.0}}); load(kN); },
         "{Enter}", "¡ FALTA LA CUENTA DE CARGO O EL INGRESO EN EFECTIVO ! FICHERO NO GENERADO"},
        {"an amount the design refuses", [] { put_amounts(kN, "A1", {{3, -50.0}}); }, "{Enter}",
         "¡ PÁG. 12 CASILLA 00355: NEGATIVO NO ADMITIDO ! FICHERO NO GENERADO"},
        {"the answer minus", [] { put_amounts(kN, "A1", {{3, -50.0}}); }, "-", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tlvtest::ProgramFixture pf;
        company("- ");
        play(pf, {{"{Enter}", [] {}}, {"+", {}}});
        INTDIREC("P ");
        const std::string first = read(file_path(pf));
        ASSERT_FALSE(first.empty());
        const std::string other = pf.root + "/AEAT/200/20019008.TLV";
        std::ofstream(other) << "declarant 8";
        c.change();
        std::string refusal, removal;
        if (c.refusal)
            play(pf, {{c.keys, [&] { refusal = pf.row(23); }}, {"{Enter}", [&] { removal = pf.row(23); }}, {"{Enter}", {}}});
        else
            play(pf, {{c.keys, {}}});
        INTDIREC("P ");
        EXPECT_EQ(status_of(kN).substr(0, 2), "+ ");
        EXPECT_EQ(read(other), "declarant 8");
        if (!c.refusal) {
            EXPECT_EQ(read(file_path(pf)), first);
            continue;
        }
        EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
        EXPECT_NE(removal.find("¡ SE HA BORRADO EL FICHERO ANTERIOR \\AEAT\\200\\20019007.TLV !"), std::string::npos) << removal;
        EXPECT_FALSE(fs::exists(file_path(pf)));
    }
}

// A refusal removes nothing through a folder linked out of the drive root, nor a folder standing
// under the file's name.
TEST(FilingDialog, ARefusalRemovesNothingOutsideTheDriveRootNorAFolder) {
    for (const bool linked : {true, false}) {
        SCOPED_TRACE(linked ? "a folder linked out of the drive root" : "a folder under the file's name");
        tlvtest::ProgramFixture pf;
        company("- ", 10.0);   // a payment with neither account nor cash
        const std::string outside = pf.root + "-outside";
        if (linked) {
            fs::create_directories(outside + "/200");
            std::ofstream(outside + "/200/20019007.TLV") << "not ours";
            fs::create_directory_symlink(outside, pf.root + "/AEAT");
        } else {
            fs::create_directories(file_path(pf));
        }
        std::string shown;
        play(pf, {{"{Enter}", [&] { shown = pf.row(23); }}, {"{Enter}", {}}});   // no second notice
        INTDIREC("P ");
        EXPECT_NE(shown.find("FALTA LA CUENTA DE CARGO O EL INGRESO EN EFECTIVO"), std::string::npos) << shown;
        if (linked) {
            EXPECT_EQ(read(outside + "/200/20019007.TLV"), "not ours");
        } else {
            EXPECT_TRUE(fs::is_directory(file_path(pf)));
        }
        std::error_code ec;
        fs::remove_all(outside, ec);
    }
}
