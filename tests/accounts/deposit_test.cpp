// The digital deposit dialog: the three files named with the declarant's number and written into
// the deposit folder and the program's document folders (made when missing), each document shown
// in the viewer, the marking question and the marks it writes; a missing deposit file, a deposit
// file that cannot be written or a mark that cannot be written told on the message line and
// changing nothing.
#include "accounts/deposit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "accounts/xml.h"
#include "accounts_support.h"
#include "failing_file.h"
#include "program.h"
#include "runtime/table/os.h"
#include "tests/entry/amounts_support.h"

using namespace tlv;
using namespace accounts_test;
using amounts_test::play;
using amounts_test::status_of;
using tlvtest::ProgramFixture;

namespace {

// The declarant number used throughout; its files carry it as 007.
constexpr int kN = 7;

void company(const std::string& cuenta = "- ", const std::string& memoria = "- ") {
    add_company(kN, {{"NOMBRE", "TALLERES PEÑA & CIA"}, {"NIF", "B12345678"}}, ymd(2019, 1, 1), ymd(2019, 12, 31),
                cuenta, memoria);
    prog().A_ACTI1[0] = 1000;
}

// The deposit the Registry's program made for declarant 7.
std::string make_deposit(const ProgramFixture& pf) {
    // The deposit folder is named with the number in three digits under D2_2019 at the drive root.
    std::filesystem::create_directories(pf.root + "/D2_2019/007");
    const std::string xml = pf.root + "/D2_2019/007/DEPOSITO.XML";
    // A bare root element; after the dialog the file holds the declarant's CIF and passes xmllint,
    // so the dialog rewrites it.
    std::ofstream(xml) << "<Registro/>";
    return xml;
}

// Rows 0-24 joined, printed with failing expectations to show the whole screen.
std::string screen_text(const ProgramFixture& pf) {
    std::string s;
    for (int r = 0; r < 25; ++r) s += pf.row(r) + "\n";
    return s;
}

// From the first write of a table on, every write fails with EIO.
class DiskGoneBad : public table::os::Ops {
public:
    // Each pwrite through the table's OS operations fails with EIO once this is installed with
    // set_ops.
    ssize_t pwrite(int, const void*, size_t, off_t) override {
        errno = EIO;
        return -1;
    }
};

}  // namespace

// The number is padded to three digits (7 to 007, 45 to 045, 998 unchanged); the deposit path
// starts at the drive root, the documents at the working folder.
TEST(DigitalDeposit, FilesAreNamedWithTheDeclarantsNumberInThreeDigits) {
    const struct {
        int n;
        const char *xml, *notes, *certificate;
    } cases[] = {
        {7, "\\D2_2019\\007\\DEPOSITO.XML", ".\\MEMORIAS\\MEM19007.TXT", ".\\CERTIFIC\\CER19007.TXT"},
        {45, "\\D2_2019\\045\\DEPOSITO.XML", ".\\MEMORIAS\\MEM19045.TXT", ".\\CERTIFIC\\CER19045.TXT"},
        {998, "\\D2_2019\\998\\DEPOSITO.XML", ".\\MEMORIAS\\MEM19998.TXT", ".\\CERTIFIC\\CER19998.TXT"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(accounts::deposit_xml_file(c.n), c.xml);
        EXPECT_EQ(accounts::notes_file(c.n), c.notes);
        EXPECT_EQ(accounts::certificate_file(c.n), c.certificate);
    }
}

TEST(DigitalDeposit, WritesTheThreeFilesShowsTheDocumentsAndMarksTheAccountsPrinted) {
    ProgramFixture pf;
    company();
    prog().MMEM.set_text("MMEMCOLOR", "+");
    // The deposit mode "1" gives the S title checked below, while "2" in the next test gives the T
    // one.
    prog().MDEPODIGI = "1";
    const std::string xml = make_deposit(pf);
    const std::string notes = pf.dir + "/MEMORIAS/MEM19007.TXT";
    const std::string certificate = pf.dir + "/CERTIFIC/CER19007.TXT";
    // Both document folders are absent first, so their files below show the dialog creates them.
    ASSERT_FALSE(exists(pf.dir + "/MEMORIAS"));
    ASSERT_FALSE(exists(pf.dir + "/CERTIFIC"));

    // Showing a document writes a "VIEWER <path>" line to stdout, captured here for the checks
    // after the dialog.
    testing::internal::CaptureStdout();
    long bells = 0;
    play(pf,
         {{"",
           [&] {
               const std::string s = screen_text(pf);
               EXPECT_NE(pf.row(3).find(" 1.9.S.- DEPOSITO DIGITAL: SOPORTE "), std::string::npos) << s;
               EXPECT_EQ(pf.at(7, 3, 48), "¡ ATENCION ! Se pasará a la carpeta \\D2_2019\\007") << s;
               EXPECT_EQ(pf.at(11, 3, 65), "             nuevo Depósito en el Directorio de trabajo \\D2_2019,") << s;
               EXPECT_EQ(pf.at(13, 3, 65), "             que habrá denominado con el número de la empresa 007") << s;
               EXPECT_EQ(pf.at(16, 3, 62), "             MEM19007.TXT y podrá ser adjuntada como Documento") << s;
               EXPECT_EQ(pf.at(21, 3, 63), "¡IMPORTANTE! asegúrese de tener creado el Depósito \\D2_2019\\007") << s;
               EXPECT_EQ(pf.at(5, 43, 31), "ESTADO DE IMPRESION : PENDIENTE") << s;
               EXPECT_EQ(pf.at(23, 4, 26), "¿ CONTINUAR ?  [ ]  [-] No") << s;
               // Rows 7, 8 and 21 in the title colour, the others in the normal one.
               EXPECT_EQ(pf.attr(8, 16), pf.attr(7, 3));
               EXPECT_EQ(pf.attr(21, 3), pf.attr(7, 3));
               EXPECT_NE(pf.attr(9, 16), pf.attr(7, 3));
               // The bell count is kept so the next step can show that Enter rings before the
               // marking question.
               bells = pf.bells();
           }},
          {"{Enter}",
           [&] {
               EXPECT_EQ(pf.at(23, 4, 68), "¿ MARCAR COMO IMPRESA LA DECLARACION PROCESADA ? [ ] [+] Sí / [-] No")
                   << screen_text(pf);
               EXPECT_GT(pf.bells(), bells);
               // The three files are there before the question; the marks not yet.
               std::string complaints;
               EXPECT_TRUE(xmllint_ok(xml, complaints)) << complaints;
               EXPECT_NE(read_bytes(xml).find("<CIF>B12345678</CIF>"), std::string::npos);
               EXPECT_TRUE(exists(notes));
               EXPECT_TRUE(exists(certificate));
               // The files are written before the question, yet the status still holds the values
               // company() stored.
               EXPECT_EQ(status_of(kN), "- - - ");
           }},
          {"+", {}}});
    EXPECT_TRUE(DEPOSDIG());
    const std::string out = testing::internal::GetCapturedStdout();

    // Answering "+" marks both CUENTA and MEMORIA.
    EXPECT_EQ(status_of(kN), "- + + ");
    EXPECT_NE(out.find("VIEWER " + notes + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("VIEWER " + certificate + "\n"), std::string::npos) << out;
    EXPECT_LT(out.find("MEMORIAS"), out.find("CERTIFIC")) << "the notes are shown first";
    EXPECT_EQ(prog().mem("MMEMLASER"), "+");
    EXPECT_EQ(prog().MOPCION, "3");
    // Rows 1 and 5 are blank after the dialog returns.
    EXPECT_EQ(pf.at(1, 1, 78), std::string(78, ' '));
    EXPECT_EQ(pf.at(5, 1, 78), std::string(78, ' '));
}

TEST(DigitalDeposit, AnsweringNoWritesNothingButStillAsksForTheMark) {
    // Both answers are tried: whichever mark is typed is written to both CUENTA and MEMORIA, over
    // the "+ " and "- " stored by company().
    for (const char* mark : {"-", "+"}) {
        SCOPED_TRACE(mark);
        ProgramFixture pf;
        company("+ ", "- ");
        prog().MDEPODIGI = "2";
        play(pf, {{"",
                   [&] {
                       EXPECT_NE(pf.row(3).find(" 1.9.T.- DEPOSITO DIGITAL: TELEMATICO "), std::string::npos);
                       EXPECT_EQ(pf.at(5, 65, 9), "PENDIENTE");
                   }},
                  {"-", [&] { EXPECT_NE(pf.row(23).find("¿ MARCAR COMO IMPRESA"), std::string::npos); }},
                  {mark, {}}});
        EXPECT_TRUE(DEPOSDIG());
        EXPECT_EQ(status_of(kN), std::string("- ") + mark + " " + mark + " ");
        // No deposit folder was made and answering "-" to continue creates none, nor any document
        // folder.
        EXPECT_FALSE(exists(pf.root + "/D2_2019"));
        EXPECT_FALSE(exists(pf.dir + "/MEMORIAS"));
        EXPECT_FALSE(exists(pf.dir + "/CERTIFIC"));
    }
}

// Only "+ " in both CUENTA and MEMORIA shows IMPRESA; blanks count as pending.
TEST(DigitalDeposit, StatusLineShowsPrintedOnlyWhenBothMarksArePlus) {
    const struct {
        const char *cuenta, *memoria, *shown;
    } cases[] = {
        {"+ ", "+ ", "IMPRESA  "}, {"+ ", "- ", "PENDIENTE"}, {"- ", "+ ", "PENDIENTE"}, {"  ", "  ", "PENDIENTE"}};
    for (const auto& c : cases) {
        ProgramFixture pf;
        company(c.cuenta, c.memoria);
        std::string shown;
        // The keys "--" decline to continue and then decline the mark; the screen is read before
        // either.
        play(pf, {{"", [&] { shown = pf.at(5, 65, 9); }}, {"--", {}}});
        DEPOSDIG();
        EXPECT_EQ(shown, c.shown) << c.cuenta << c.memoria;
    }
}

// A missing folder, a folder without the file and a directory where the file should be all give
// the same message, and the status keeps company()'s "- + + ".
TEST(DigitalDeposit, MissingDepositFileIsToldAndChangesNothing) {
    enum Setup { NoFolder, FolderWithoutFile, FolderNamedAsTheFile };
    for (Setup setup : {NoFolder, FolderWithoutFile, FolderNamedAsTheFile}) {
        SCOPED_TRACE(setup);
        ProgramFixture pf;
        company("+ ", "+ ");
        if (setup != NoFolder) std::filesystem::create_directories(pf.root + "/D2_2019/007");
        if (setup == FolderNamedAsTheFile) std::filesystem::create_directories(pf.root + "/D2_2019/007/DEPOSITO.XML");
        long bells = 0;
        play(pf, {{"", [&] { bells = pf.bells(); }},
                  {"{Enter}",
                   [&] {
                       EXPECT_EQ(pf.at(23, 4, 53), "¡ NO ESTA CREADO EL DEPOSITO EN LA CARPETA \\D2_2019 !");
                       EXPECT_GT(pf.bells(), bells);
                   }},
                  {"{Enter}", {}}});
        EXPECT_FALSE(DEPOSDIG());
        EXPECT_EQ(status_of(kN), "- + + ");
        EXPECT_FALSE(exists(pf.dir + "/MEMORIAS"));
        EXPECT_FALSE(exists(pf.dir + "/CERTIFIC"));
        // The dialog creates no D2_2019 folder when none exists.
        EXPECT_EQ(setup == NoFolder, !exists(pf.root + "/D2_2019"));
    }
}

TEST(DigitalDeposit, DepositFileThatCannotBeWrittenIsNotOfferedForMarking) {
    ProgramFixture pf;
    company("+ ", "+ ");
    // A full disk under the deposit file.
    std::filesystem::create_directories(pf.root + "/D2_2019/007");
    // The deposit file exists but, pointing at /dev/full, cannot be written; the second Enter
    // acknowledges the message.
    std::filesystem::create_symlink("/dev/full", pf.root + "/D2_2019/007/DEPOSITO.XML");
    play(pf, {{"{Enter}", [&] { EXPECT_EQ(pf.at(23, 4, 45), "¡ ERROR AL GRABAR \\D2_2019\\007\\DEPOSITO.XML !"); }},
              {"{Enter}", {}}});
    EXPECT_FALSE(DEPOSDIG());
    EXPECT_EQ(status_of(kN), "- + + ");
    EXPECT_FALSE(exists(pf.dir + "/MEMORIAS"));
}

TEST(DigitalDeposit, DocumentThatCannotBeWrittenIsToldAndNotOfferedForMarking) {
    ProgramFixture pf;
    company("+ ", "- ");
    make_deposit(pf);
    // A plain file named MEMORIAS keeps the notes' folder from being made, so writing the notes
    // fails.
    std::ofstream(pf.dir + "/MEMORIAS") << "a file where the notes' folder should be";
    testing::internal::CaptureStdout();
    play(pf, {{"{Enter}", [&] { EXPECT_EQ(pf.at(23, 4, 43), "¡ ERROR AL GRABAR .\\MEMORIAS\\MEM19007.TXT !"); }},
              {"{Enter}", {}}});
    EXPECT_FALSE(DEPOSDIG());
    const std::string out = testing::internal::GetCapturedStdout();
    // No document is shown once a write fails, and the certificate after the notes is not
    // attempted.
    EXPECT_EQ(out.find("VIEWER"), std::string::npos) << out;
    EXPECT_EQ(status_of(kN), "- + - ");
    EXPECT_FALSE(exists(pf.dir + "/CERTIFIC"));
    EXPECT_FALSE(exists(pf.dir + "/LPT1.OUT")) << "nothing was sent to the printer port instead";
}

// The deposit file or a document whose write fails on the disk (through the failure seam): the user
// is told, the earlier file stays whole, and nothing is offered for marking nor marked.
TEST(DigitalDeposit, AFailingWriteIsToldLeavesTheEarlierFileAndSetsNoMark) {
    const struct {
        const char* name;
        const char* where;   // below the drive root
        const char* shown;
    } cases[] = {
        {"DEPOSITO.XML", "/D2_2019/007/DEPOSITO.XML", "¡ ERROR AL GRABAR \\D2_2019\\007\\DEPOSITO.XML !"},
        {"MEM19007.TXT", "/TLV19/MEMORIAS/MEM19007.TXT", "¡ ERROR AL GRABAR .\\MEMORIAS\\MEM19007.TXT !"},
        {"CER19007.TXT", "/TLV19/CERTIFIC/CER19007.TXT", "¡ ERROR AL GRABAR .\\CERTIFIC\\CER19007.TXT !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFixture pf;
        company("+ ", "- ");
        make_deposit(pf);
        const std::string file = pf.root + c.where;
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file) << "earlier";
        // The seam fails writes to the named file only; the file's earlier contents must survive
        // the failed write.
        failing_file::FileGoneBad disk(c.name);
        std::string shown;
        testing::internal::CaptureStdout();
        {
            failing_file::Seam seam(&disk);
            play(pf, {{"{Enter}", [&] { shown = pf.row(23); }}, {"{Enter}", {}}});
            EXPECT_FALSE(DEPOSDIG());
        }
        // The captured output is discarded; only the message row and the files are checked.
        testing::internal::GetCapturedStdout();
        EXPECT_GT(disk.failures(), 0);
        EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
        EXPECT_EQ(read_bytes(file), "earlier");
        EXPECT_EQ(status_of(kN), "- + - ");
        EXPECT_EQ(pf.keys_left(), 0u) << "no marking question";
    }
}

TEST(DigitalDeposit, MarkThatCannotBeWrittenIsTold) {
    ProgramFixture pf;
    company();
    DiskGoneBad disk;
    std::string shown;
    // The failing operations are installed for the whole dialog: "-" declines to continue and "+"
    // asks for the mark, whose write of EMPRE fails.
    table::os::set_ops(&disk);
    play(pf, {{"-+", [&] { shown = pf.row(23); }}, {"{Enter}", {}}});
    const bool ok = DEPOSDIG();
    // The normal operations are restored right after the dialog, so status_of and later tests run
    // without the failing writes.
    table::os::set_ops(nullptr);
    EXPECT_FALSE(ok);
    EXPECT_NE(shown.find("¡ ERROR AL GRABAR TLVEMPRE.DBF ! LOS DATOS NO SE HAN GUARDADO"), std::string::npos) << shown;
    // The status keeps company()'s values: the failed mark changed nothing.
    EXPECT_EQ(status_of(kN), "- - - ");
}
