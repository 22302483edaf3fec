// The XML accounts file: the whole file of a small declarant line by line, the rules of each key
// group (omitted empty values, sums, codes chosen by the data, the previous-period keys, the
// officers, the e-mail), and a file that stays well-formed for an independent parser whatever the
// texts hold ("&", "<", ">", quotes, Spanish letters, control bytes), with every text in UTF-8.
#include "accounts/xml.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "accounts_support.h"
#include "failing_file.h"
#include "model/catalog.h"
#include "model/records.h"
#include "model/view.h"
#include "program.h"

using namespace tlv;
using namespace accounts_test;
using tlvtest::ProgramFixture;

namespace {

// Declarant number for most tests. deposit_host hard-codes the "007" directory, so this must stay
// 7 for those tests to find their file.
constexpr int kN = 7;

// Builds one fixed-layout text row. Each named field is set after passing through cp; fields left
// unnamed keep whatever TextRow starts with.
std::string row_text(const model::TextLayout& layout, const std::vector<std::pair<const char*, std::string>>& fields) {
    model::TextRow r(layout);
    for (const auto& [name, value] : fields) r.set_text(name, cp(value));
    return r.str();
}

// Officers as the lists store them: the officer's row and the office row, per officer.
std::vector<std::string> officers(const std::vector<std::pair<std::string, bool>>& names_signing) {
    std::vector<std::string> rows;
    for (const auto& [name, signs] : names_signing) {
        // Only officers marked "+" become 8091xxx keys. In the small declarant the non-signing
        // "PÉREZ <GERENTE>" is absent from the file, and in the officers test "CONSEJERO 2" is
        // skipped.
        rows.push_back(row_text(model::carac::I4_OFFICER, {{"NAME", name}, {"SIGNSCERT", signs ? "+" : " "}}));
        // The office row is never read as an officer: a "+" at the mark's position, a text at the name's.
        rows.push_back(row_text(model::carac::I4_OFFICE, {{"NOTARY", "NOTARIO"}, {"ADDRESS", std::string(15, '+')}}));
    }
    return rows;
}

void set_presenter(const std::string& nom, const std::string& cor) {
    MemStore& m = prog().MMEM;
    m.set_text("MMEMPRENOM", PADR(cp(nom), 40));
    m.set_text("MMEMPRENIF", "12345678Z");
    m.set_text("MMEMPREDIR", PADR("AVDA. SOL", 30));
    // The number keeps its trailing blanks here, yet key 8081203 reads "AVDA. SOL 5": street and
    // number joined, with the trailing blanks gone.
    m.set_text("MMEMPRENUM", "5   ");
    m.set_text("MMEMPREMUN", PADR("MADRID", 30));
    m.set_text("MMEMPRECOD", "28002");
    m.set_text("MMEMPRETEL", "915550000");
    m.set_text("MMEMPRECOR", PADR(cp(cor), 50));
}

// The small declarant: every kind of key present once or twice, the rest empty.
void small_declarant() {
    // Calendar-year 2019 period, so the previous-period keys (110219 and the rest) are written.
    // The Ñ in the name comes out as N, and the street parts join as "CL MAYOR 12  3 B".
    add_company(kN,
                {{"NOMBRE", "TALLERES PEÑA & CIA, S.L."},
                 {"NIF", "B12345678"},
                 {"CODIGVIA", "CL"},
                 {"NOMBRVIA", "MAYOR"},
                 {"NUMERVIA", "12"},
                 {"PISOVIA", "3"},
                 {"PUERTVIA", "B"},
                 {"TELEFONO", "912345678"},
                 {"CODIGPOS", "28001"},
                 {"MUNIC", "MADRID"},
                 {"CNAE", "2562"},
                 {"TOMO", "1234"},
                 {"FOLIO", "56"},
                 {"HOJA", "M-7890"}},
                ymd(2019, 1, 1), ymd(2019, 12, 31));
    table::Workspace& w = db();
    ASSERT_TRUE(
        model::write_texts<tlv::model::I2>(w, kN, {row_text(model::carac::I2, {{"DESCRIPTION", "MECANIZADO DE PIEZAS"}})}));
    ASSERT_TRUE(model::write_texts<tlv::model::I3>(
        w, kN,
        {row_text(model::carac::I3_FIRST,
                  {{"REGIME", "0"}, {"STAFF1", "     4"}, {"STAFF2", "     1"}, {"STAFF3", "  2.50"}}),
         row_text(model::carac::I3_STAFF, {{"STAFF5", "     2"}, {"STAFF10", "     3"}}),
         row_text(model::carac::I3_CAUSE, {{"CAUSE", "CAUSA PRIMERA"}})}));
    ASSERT_TRUE(model::write_texts<tlv::model::I4>(
        w, kN, officers({{"GARCIA LOPEZ, JUAN", true}, {"PÉREZ <GERENTE>", false}, {"MUÑOZ RUIZ, ANA", true}})));
    // One amount row per year: 1500.5 gives key 94705 and -200 gives its previous-year key 947059.
    ASSERT_TRUE(model::write_amounts<tlv::model::M6>(w, kN, {{1500.5}, {-200}}));
    model::Declarant& d = prog().D;
    // Elements 1 and 2 of the assets sum to 1250.50 in keys 11000 and 11100. Element 11 (index 10)
    // gives 300.00 in 12000 and 12200. The total 10000 is 1250.50 + 300.00 = 1550.50.
    d.A_ACTI1[0] = 1000, d.A_ACTI1[1] = 250.5, d.A_ACTI1[10] = 300;
    d.A_ACTI2[0] = 900;
    // Liabilities element 1 gives 1200.00 in 21100 and 21110, and element 10 gives 350.50 in
    // 21700. Together 21000, 20000 and 30000 are 1550.50, the same as the assets total.
    d.A_PASI1[0] = 1200, d.A_PASI1[9] = 350.5;
    d.A_PASI2[0] = 900;
    // 5000 goes to 40100. Elements 4 and 5 add to -3500.25 in 40400, leaving 1499.75 in 49100 and
    // 49300. Element 50 (-300) goes to 41900, and the result 49500 is 1499.75 - 300 = 1199.75.
    d.A_RESU1[0] = 5000, d.A_RESU1[3] = -2000, d.A_RESU1[4] = -1500.25, d.A_RESU1[49] = -300;
    d.A_RESU2[0] = 4000;
    // Two distribution elements of 350.50 each; the expected file has four distribution keys,
    // every one 350.50, none 701.00.
    d.A_DIST1[0] = 350.5, d.A_DIST1[3] = 350.5;
    set_presenter("GESTORIA LOPEZ", "gestoria@correo.es");
}

// The expected file, one entry per CRLF-separated line; the empty entries are blank lines. Key
// 8081997 is the NIF's first three characters followed by the closing day as ddmmyy: "B12" +
// "311219".
const std::vector<std::string> kSmallDeclarantFile = {
    R"(<?xml version="1.0" encoding="utf-8"?>)",
    R"(<Esquema xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)",
    "",
    "<Cabecera>",
    "<CIF>B12345678</CIF>",
    "<RazonSocial>TALLERES PENA &amp; CIA, S.L.</RazonSocial>",
    "<Descripcion>TALLERES PENA &amp; CIA,</Descripcion>",
    "<TipoCuestionario>Pymes</TipoCuestionario>",
    "<IdiomaCuestionario>Castellano</IdiomaCuestionario>",
    "<MemoriaNormalizada>False</MemoriaNormalizada>",
    "<Ejercicio>2019</Ejercicio>",
    "</Cabecera>",
    "",
    "<Claves>",
    // identification
    "<Clave><Codigo>1010</Codigo><Valor>B12345678</Valor></Clave>",
    "<Clave><Codigo>1012</Codigo><Valor>1</Valor></Clave>",
    "<Clave><Codigo>1020</Codigo><Valor>TALLERES PENA &amp; CIA, S.L.</Valor></Clave>",
    "<Clave><Codigo>1022</Codigo><Valor>CL MAYOR 12  3 B</Valor></Clave>",
    "<Clave><Codigo>1023</Codigo><Valor>MADRID</Valor></Clave>",
    "<Clave><Codigo>1024</Codigo><Valor>28001</Valor></Clave>",
    "<Clave><Codigo>1025</Codigo><Valor>28</Valor></Clave>",
    "<Clave><Codigo>1031</Codigo><Valor>912345678</Valor></Clave>",
    "<Clave><Codigo>2010</Codigo><Valor>MECANIZADO DE PIEZAS</Valor></Clave>",
    "<Clave><Codigo>2001</Codigo><Valor>2562</Valor></Clave>",
    "<Clave><Codigo>4001</Codigo><Valor>4.00</Valor></Clave>",
    "<Clave><Codigo>40019</Codigo><Valor>1.00</Valor></Clave>",
    "<Clave><Codigo>4002</Codigo><Valor>2.50</Valor></Clave>",
    "<Clave><Codigo>4010</Codigo><Valor>3.00</Valor></Clave>",
    "<Clave><Codigo>40109</Codigo><Valor>2.00</Valor></Clave>",
    "<Clave><Codigo>1102</Codigo><Valor>01.01.2019</Valor></Clave>",
    "<Clave><Codigo>1101</Codigo><Valor>31.12.2019</Valor></Clave>",
    "<Clave><Codigo>11021</Codigo><Valor>2019</Valor></Clave>",
    "<Clave><Codigo>11022</Codigo><Valor>1</Valor></Clave>",
    "<Clave><Codigo>11023</Codigo><Valor>1</Valor></Clave>",
    "<Clave><Codigo>11011</Codigo><Valor>2019</Valor></Clave>",
    "<Clave><Codigo>11012</Codigo><Valor>12</Valor></Clave>",
    "<Clave><Codigo>11013</Codigo><Valor>31</Valor></Clave>",
    "<Clave><Codigo>110219</Codigo><Valor>2018</Valor></Clave>",
    "<Clave><Codigo>110229</Codigo><Valor>1</Valor></Clave>",
    "<Clave><Codigo>110239</Codigo><Valor>1</Valor></Clave>",
    "<Clave><Codigo>110119</Codigo><Valor>2018</Valor></Clave>",
    "<Clave><Codigo>110129</Codigo><Valor>12</Valor></Clave>",
    "<Clave><Codigo>110139</Codigo><Valor>31</Valor></Clave>",
    "<Clave><Codigo>1903</Codigo><Valor>CAUSA PRIMERA</Valor></Clave>",
    "<Clave><Codigo>1902</Codigo><Valor>0</Valor></Clave>",
    // distribution of results: the year, the previous year (all zero), the two M6 keys
    "<Clave><Codigo>91000</Codigo><Valor>350.50</Valor></Clave>",
    "<Clave><Codigo>91004</Codigo><Valor>350.50</Valor></Clave>",
    "<Clave><Codigo>91007</Codigo><Valor>350.50</Valor></Clave>",
    "<Clave><Codigo>91012</Codigo><Valor>350.50</Valor></Clave>",
    "<Clave><Codigo>94705</Codigo><Valor>1500.50</Valor></Clave>",
    "<Clave><Codigo>947059</Codigo><Valor>-200.00</Valor></Clave>",
    // balance sheet: the year, then the previous year
    "<Clave><Codigo>11000</Codigo><Valor>1250.50</Valor></Clave>",
    "<Clave><Codigo>11100</Codigo><Valor>1250.50</Valor></Clave>",
    "<Clave><Codigo>12000</Codigo><Valor>300.00</Valor></Clave>",
    "<Clave><Codigo>12200</Codigo><Valor>300.00</Valor></Clave>",
    "<Clave><Codigo>10000</Codigo><Valor>1550.50</Valor></Clave>",
    "<Clave><Codigo>20000</Codigo><Valor>1550.50</Valor></Clave>",
    "<Clave><Codigo>21000</Codigo><Valor>1550.50</Valor></Clave>",
    "<Clave><Codigo>21100</Codigo><Valor>1200.00</Valor></Clave>",
    "<Clave><Codigo>21110</Codigo><Valor>1200.00</Valor></Clave>",
    "<Clave><Codigo>21700</Codigo><Valor>350.50</Valor></Clave>",
    "<Clave><Codigo>30000</Codigo><Valor>1550.50</Valor></Clave>",
    "<Clave><Codigo>110009</Codigo><Valor>900.00</Valor></Clave>",
    "<Clave><Codigo>111009</Codigo><Valor>900.00</Valor></Clave>",
    "<Clave><Codigo>100009</Codigo><Valor>900.00</Valor></Clave>",
    "<Clave><Codigo>200009</Codigo><Valor>900.00</Valor></Clave>",
    "<Clave><Codigo>210009</Codigo><Valor>900.00</Valor></Clave>",
    "<Clave><Codigo>211009</Codigo><Valor>900.00</Valor></Clave>",
    "<Clave><Codigo>211109</Codigo><Valor>900.00</Valor></Clave>",
    "<Clave><Codigo>300009</Codigo><Valor>900.00</Valor></Clave>",
    // profit and loss: the year, then the previous year
    "<Clave><Codigo>40100</Codigo><Valor>5000.00</Valor></Clave>",
    "<Clave><Codigo>40400</Codigo><Valor>-3500.25</Valor></Clave>",
    "<Clave><Codigo>49100</Codigo><Valor>1499.75</Valor></Clave>",
    "<Clave><Codigo>49300</Codigo><Valor>1499.75</Valor></Clave>",
    "<Clave><Codigo>41900</Codigo><Valor>-300.00</Valor></Clave>",
    "<Clave><Codigo>49500</Codigo><Valor>1199.75</Valor></Clave>",
    "<Clave><Codigo>401009</Codigo><Valor>4000.00</Valor></Clave>",
    "<Clave><Codigo>491009</Codigo><Valor>4000.00</Valor></Clave>",
    "<Clave><Codigo>493009</Codigo><Valor>4000.00</Valor></Clave>",
    "<Clave><Codigo>495009</Codigo><Valor>4000.00</Valor></Clave>",
    // closing keys
    "<Clave><Codigo>8080030</Codigo><Valor>31</Valor></Clave>",
    "<Clave><Codigo>8080020</Codigo><Valor>12</Valor></Clave>",
    "<Clave><Codigo>8080190</Codigo><Valor>2019</Valor></Clave>",
    "<Clave><Codigo>8080850</Codigo><Valor>1</Valor></Clave>",
    "<Clave><Codigo>8080851</Codigo><Valor>1</Valor></Clave>",
    "<Clave><Codigo>8080852</Codigo><Valor>1</Valor></Clave>",
    "<Clave><Codigo>8080855</Codigo><Valor>1</Valor></Clave>",
    "<Clave><Codigo>8080800</Codigo><Valor>1</Valor></Clave>",
    "<Clave><Codigo>8080811</Codigo><Valor>1</Valor></Clave>",
    "<Clave><Codigo>8080819</Codigo><Valor>1</Valor></Clave>",
    "<Clave><Codigo>8091001</Codigo><Valor>GARCIA LOPEZ, JUAN</Valor></Clave>",
    "<Clave><Codigo>8091002</Codigo><Valor>MUNOZ RUIZ, ANA</Valor></Clave>",
    "<Clave><Codigo>8081010</Codigo><Valor>333301001001E00010</Valor></Clave>",
    "<Clave><Codigo>8081201</Codigo><Valor>GESTORIA LOPEZ</Valor></Clave>",
    "<Clave><Codigo>8081202</Codigo><Valor>12345678Z</Valor></Clave>",
    "<Clave><Codigo>8081203</Codigo><Valor>AVDA. SOL 5</Valor></Clave>",
    "<Clave><Codigo>8081205</Codigo><Valor>28002</Valor></Clave>",
    "<Clave><Codigo>8081204</Codigo><Valor>MADRID</Valor></Clave>",
    "<Clave><Codigo>8081206</Codigo><Valor>28</Valor></Clave>",
    "<Clave><Codigo>8081208</Codigo><Valor>915550000</Valor></Clave>",
    "<Clave><Codigo>8081002</Codigo><Valor>1234</Valor></Clave>",
    "<Clave><Codigo>8081003</Codigo><Valor>56</Valor></Clave>",
    "<Clave><Codigo>8081004</Codigo><Valor>M-7890</Valor></Clave>",
    "<Clave><Codigo>8081209</Codigo><Valor>gestoria@correo.es" + std::string(32, ' ') + "</Valor></Clave>",
    "<Clave><Codigo>8081997</Codigo><Valor>B12311219</Valor></Clave>",
    "",
    "</Claves>",
    "",
    "</Esquema>",
};

// Where CUEN_XML writes for the calendar year 2019 and declarant 7: the fixture root, then the
// year directory, then the number's directory.
std::string deposit_host(const ProgramFixture& pf) { return pf.root + "/D2_2019/007/DEPOSITO.XML"; }

// The keys of the current declarant's document, built in memory.
std::vector<std::pair<long, std::string>> document_keys() {
    // Builds the document in memory from the current declarant and the presenter stored in MMEM,
    // without touching disk. keys_of then turns its lines into (code, value) pairs.
    const model::DeclarantView view(db(), static_cast<int>(prog().MNUMERO), prog().D);
    const accounts::Presenter presenter = accounts::presenter_of(prog().MMEM);
    return keys_of(accounts::accounts_document({view, presenter}).lines());
}

}  // namespace

TEST(XmlAccountsFile, SmallDeclarantIsWrittenLineByLineWithCrLfAndNoLineEndAfterTheLast) {
    ProgramFixture pf;
    small_declarant();
    // The directory is created and a file with other content is put in place, so the line
    // comparison proves that CUEN_XML replaces an existing file.
    std::filesystem::create_directories(pf.root + "/D2_2019/007");
    { std::ofstream(deposit_host(pf)) << "written by the Registry's program"; }

    ASSERT_TRUE(CUEN_XML());

    const std::string bytes = read_bytes(deposit_host(pf));
    ASSERT_FALSE(bytes.empty());
    // 2 bytes of CRLF plus the 10 of "</Esquema>" make 12, so the file must end right after the
    // closing tag.
    EXPECT_EQ(bytes.substr(bytes.size() - 12), "\r\n</Esquema>") << "no line end after the last line";
    // Every CR must be followed by LF and every LF preceded by CR: no bare line ends either way.
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            EXPECT_EQ(bytes[i + 1], '\n') << "at byte " << i;
        }
        if (bytes[i] == '\n') {
            EXPECT_EQ(bytes[i - 1], '\r') << "at byte " << i;
        }
    }
    const std::vector<std::string> lines = crlf_lines(bytes);
    // Runs to the longer of the two lists, so a missing or extra line is reported by its number
    // instead of stopping the comparison.
    for (size_t i = 0; i < std::max(lines.size(), kSmallDeclarantFile.size()); ++i)
        EXPECT_EQ(i < lines.size() ? lines[i] : "(missing)",
                  i < kSmallDeclarantFile.size() ? kSmallDeclarantFile[i] : "(extra)")
            << "line " << i + 1;
    std::string complaints;
    // A check by an external parser, independent of the program's own well-formedness test used
    // below.
    EXPECT_TRUE(xmllint_ok(deposit_host(pf), complaints)) << complaints;
}

TEST(XmlAccountsFile, FileIsWellFormedAndUtf8WhateverTheTextsHold) {
    struct Case {
        // The case's company name is also used as the officer's name and the presenter's name, so
        // each of those keys must match razon.
        const char* name;    // NOMBRE
        const char* nif;     // NIF, written without F_ALFAXML
        const char* email;   // written as stored
        const char* street;
        const char* razon;   // expected RazonSocial content
        const char* cif;     // expected CIF content
        // The e-mail field is 50 characters; mail_blanks is 50 minus the characters of the stored
        // e-mail.
        const char* mail;    // expected e-mail content before its blanks
        size_t mail_blanks;
    };
    const Case cases[] = {
        {"PEÑA & HIJOS, S.L.", "B1234567Ñ", "peña&co@x.es", "DEL SOL & LUNA", "PENA &amp; HIJOS, S.L.", "B1234567Ñ",
         "peña&amp;co@x.es", 38},
        {"<SIN NOMBRE> S.A.", "A<&>12345", "<b>@x.es", "A<B", "&lt;SIN NOMBRE&gt; S.A.", "A&lt;&amp;&gt;12345",
         "&lt;b&gt;@x.es", 42},
        {"Nº 1 \"LA UNIÓN\" 'SA'",
         "Bº\x01\x7f"
         "12",
         "\"º\"", "PLAZA Nº 1", "N  1 \"LA UNI N\" 'SA'", "Bº  12", "\"º\"", 47},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFixture pf;
        add_company(kN, {{"NOMBRE", c.name}, {"NIF", c.nif}, {"NOMBRVIA", c.street}, {"MUNIC", "A CORUÑA"}},
                    ymd(2019, 1, 1), ymd(2019, 12, 31));
        ASSERT_TRUE(model::write_texts<tlv::model::I4>(db(), kN, officers({{c.name, true}})));
        set_presenter(c.name, c.email);
        std::filesystem::create_directories(pf.root + "/D2_2019/007");
        { std::ofstream(deposit_host(pf)) << ""; }

        ASSERT_TRUE(CUEN_XML());

        std::string complaints;
        EXPECT_TRUE(xmllint_ok(deposit_host(pf), complaints)) << complaints;
        const std::string bytes = read_bytes(deposit_host(pf));
        // The same bytes are checked by the program's own parser as well as by xmllint.
        EXPECT_TRUE(accounts::xml_well_formed(bytes));
        const std::vector<std::string> lines = crlf_lines(bytes);
        // Index 4 is the CIF element and index 5 is RazonSocial: after the declaration, the
        // Esquema tag, a blank line and the Cabecera tag.
        EXPECT_EQ(lines[4], std::string("<CIF>") + c.cif + "</CIF>");
        EXPECT_EQ(lines[5], std::string("<RazonSocial>") + c.razon + "</RazonSocial>");
        const auto keys = keys_of(lines);
        EXPECT_EQ(value_of(keys, 1020), c.razon);
        EXPECT_EQ(value_of(keys, 8091001), c.razon);
        EXPECT_EQ(value_of(keys, 8081201), c.razon);
        // The municipality goes through the same text rule as the name: "A CORUÑA" becomes "A
        // CORUNA".
        EXPECT_EQ(value_of(keys, 1023), "A CORUNA");
        // The e-mail keeps its 50 characters, converted to UTF-8 and escaped.
        EXPECT_EQ(value_of(keys, 8081209), c.mail + std::string(c.mail_blanks, ' '));
    }
}

TEST(XmlAccountsFile, TextsAndEscapes) {
    // F_ALFAXML: trailing blanks go, the Spanish small letters and Ç lose their accents, every
    // other character outside 32-93, 95, 97-122 (accented capitals, ü, º, ^, `, {) is a blank.
    const std::pair<const char*, const char*> alfa[] = {
        {"ñ á É  ", "n a  "},
        /* É is a blank after the trim */ {"ÑÇçéíóú", "NCceiou"},
        {"ü º ^ ` { } ~", "             "},
        {"A&B<C>D\"E'F", "A&B<C>D\"E'F"},
        {"  CALLE_1  ", "  CALLE_1"},
        {"", ""},
    };
    // The trim comes before the blanking, so a result can end in blanks. In "ñ á É  " the two
    // trailing spaces go first, then É becomes a blank, giving "n a  ".
    for (const auto& [in, out] : alfa) EXPECT_EQ(F_ALFAXML(cp(in)), out) << in;

    // Element and attribute content: UTF-8, the markup characters escaped, control bytes blank.
    EXPECT_EQ(accounts::xml_text(cp("Ñ&<>\"'º")), "Ñ&amp;&lt;&gt;\"'º");
    // With the second argument set, the double quote is escaped as well. Without it, quotes pass
    // unchanged, as in the line above.
    EXPECT_EQ(accounts::xml_text(cp("a\"b"), true), "a&quot;b");
    // The explicit length of 8 keeps the embedded NUL. The six control bytes (tab, LF and CR among
    // them) each become a blank, giving "a", six blanks, then "b".
    EXPECT_EQ(accounts::xml_text(std::string("a\x00\x09\x0a\x0d\x1f\x7f"
                                             "b",
                                             8)),
              "a      b");

    // The independent parser's verdict on what escaping prevents.
    EXPECT_FALSE(accounts::xml_well_formed("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<a>P & H</a>"));
    EXPECT_FALSE(accounts::xml_well_formed("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<a>\xa5</a>"));   // a CP850 Ñ
    // The escaped ampersand and a UTF-8 Ñ pass; the two rejected documents above differ from this
    // one only in those characters.
    EXPECT_TRUE(accounts::xml_well_formed("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<a>P &amp; Ñ</a>"));
}

TEST(XmlAccountsFile, ValueTextsByKind) {
    using V = accounts::XmlValue;
    // An empty text means the caller writes no key, which is why zero amounts, zero whole numbers
    // and the empty date vanish from the file. The overflow text is 17 asterisks, the width of the
    // 14-digit case "12345678901234.50". Negative amounts that round to zero read "0.00", not
    // "-0.00".
    const std::pair<V, const char*> cases[] = {
        {V::amount(1234.5), "1234.50"},
        {V::amount(-0.75), "-0.75"},
        {V::amount(0), ""},           // an empty value: the key is not written
        {V::amount(0.001), "0.00"},   // not 0, rounds to 0.00
        {V::amount(-0.004), "0.00"},
        {V::amount(2.675), "2.68"},
        {V::amount(123456789012345.0), "*****************"},   // more than 14 integer digits
        {V::amount(12345678901234.5), "12345678901234.50"},    // 14 integer digits still fit
        {V::whole(2019, 4), "2019"},
        {V::whole(1, 2), "1"},
        {V::whole(0, 2), ""},
        {V::day(ymd(2019, 12, 31)), "31.12.2019"},
        {V::day(Date{}), ""},
        {V::str(cp("  A & B  ")), "A &amp; B"},
        {V::str("    "), ""},
        {V::verbatim(std::string(50, ' ')), "                                                  "},
    };
    // The expected text is streamed on failure, so a failing case can be identified even when it
    // is empty.
    for (const auto& [v, text] : cases) EXPECT_EQ(accounts::value_text(v), text) << text;
}

TEST(XmlAccountsFile, KeysChosenByTheData) {
    ProgramFixture pf;
    struct Case {
        const char* nif;
        long code;
    };
    // The NIF's first letter picks the key: A gives 1011, B gives 1012, and G or an empty NIF
    // gives 1013.
    const Case cases[] = {{"B12345678", 1012}, {"A12345678", 1011}, {"G12345678", 1013}, {"", 1013}};
    for (int i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.nif);
        // Each case uses a fresh declarant number, 10 to 13. The period runs from July 2019 to
        // June 2020, so the start year is 2019 and the end day 30.
        add_company(10 + i, {{"NIF", c.nif}}, ymd(2019, 7, 1), ymd(2020, 6, 30));
        const auto keys = document_keys();
        int cif_kind = 0;
        // Exactly one key from the 1011–1013 group must appear, valued "1", whatever the NIF.
        for (const auto& [code, value] : keys)
            if (code >= 1011 && code <= 1013) {
                ++cif_kind;
                EXPECT_EQ(code, c.code);
                EXPECT_EQ(value, "1");
            }
        EXPECT_EQ(cif_kind, 1);
        // A period that is not the calendar year 2019 has no previous-period keys.
        for (long code : {110219L, 110229L, 110239L, 110119L, 110129L, 110139L})
            EXPECT_EQ(value_of(keys, code), "(absent)");
        EXPECT_EQ(value_of(keys, 11021), "2019");
        EXPECT_EQ(value_of(keys, 11013), "30");
        // The closing-date key joins the NIF's first three characters to "300620". With the empty
        // NIF, substr yields "", so the value is "300620" alone.
        EXPECT_EQ(value_of(keys, 8081997), std::string(c.nif).substr(0, 3) + "300620");
    }
}

TEST(XmlAccountsFile, AmountKeysOmitZerosAndSumRangesOfRoundedElements) {
    ProgramFixture pf;
    add_company(kN, {{"NIF", "B12345678"}}, ymd(2019, 1, 1), ymd(2019, 12, 31));
    model::Declarant& d = prog().D;
    // Elements below half a cent: a range adds them rounded (0), a "+" expression as they are.
    d.A_ACTI1[0] = 0.004, d.A_ACTI1[1] = 0.004;
    // Previous year: 10.004 + 10.004 + 0.004 = 20.012, which rounds to 20.01 for 213009. Rounded
    // element by element it is 10.00 + 10.00 + 0.00 = 20.00 for 200009.
    d.A_PASI2[3] = 10.004, d.A_PASI2[4] = 10.004, d.A_PASI2[5] = 0.004;
    // Index 1 is element 2, so key 40200 and the result 49500 show 7.00, while element 1 stays
    // zero and key 40100 is omitted.
    d.A_RESU1[1] = 7;   // net turnover (element 1) zero: no key 40100
    auto keys = document_keys();
    EXPECT_EQ(value_of(keys, 11000), "(absent)");   // sum of 1..10, each rounded: 0
    EXPECT_EQ(value_of(keys, 10000), "(absent)");   // balance sheet total zero
    EXPECT_EQ(value_of(keys, 11100), "0.01");       // 0.004 + 0.004
    EXPECT_EQ(value_of(keys, 213009), "20.01");     // previous year P[4] + P[5] + P[6]
    EXPECT_EQ(value_of(keys, 200009), "20.00");     // previous year sum of P[1..13], rounded each
    EXPECT_EQ(value_of(keys, 40100), "(absent)");
    EXPECT_EQ(value_of(keys, 40200), "7.00");
    EXPECT_EQ(value_of(keys, 49500), "7.00");
    EXPECT_EQ(value_of(keys, 94705), "(absent)");   // no M6 record
    // The whole balance sheet (its previous-year codes last) comes before the profit and loss.
    size_t balance = 0, profit = 0;
    // Records the position of the last previous-year balance key and of a profit-and-loss key, to
    // check their order in the file.
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].first == 40200) profit = i;
        if (keys[i].first == 213009) balance = i;
    }
    EXPECT_LT(balance, profit);
}

TEST(XmlAccountsFile, CharacteristicsOfficersAndEmail) {
    ProgramFixture pf;
    add_company(kN, {{"NIF", "B12345678"}}, ymd(2019, 1, 1), ymd(2019, 12, 31));
    // Third and fourth characteristics rows: the cause lines, the first keeping its trailing
    // blanks before the second; without the second staff row its keys are not written.
    const std::string cause1 = row_text(model::carac::I3_CAUSE, {{"CAUSE", "PRIMERA"}});
    const std::string cause2 = row_text(model::carac::I3_CAUSE, {{"CAUSE", "SEGUNDA"}});
    const std::string first = row_text(model::carac::I3_FIRST, {{"STAFF4", "  1.25"}});
    const std::string staff = row_text(model::carac::I3_STAFF, {{"STAFF14", "     9"}});
    ASSERT_TRUE(model::write_texts<tlv::model::I3>(db(), kN, {first, staff, cause1, cause2}));
    // Twelve officers sign the certificate, one more does not: the first ten are written.
    std::vector<std::pair<std::string, bool>> list;
    // Thirteen officers with the second not signing leaves twelve signers. Keys 8091001 to 8091010
    // take the first ten of them: CONSEJERO 1, 3, 4 and so on up to 11.
    for (int i = 1; i <= 13; ++i) list.emplace_back("CONSEJERO " + std::to_string(i), i != 2);
    ASSERT_TRUE(model::write_texts<tlv::model::I4>(db(), kN, officers(list)));
    // An all-blank e-mail still produces key 8081209, written as 50 blanks, unlike the other
    // texts, whose empty values are omitted.
    prog().MMEM.set_text("MMEMPRECOR", std::string(50, ' '));

    auto keys = document_keys();
    // The first cause appears as 64 characters, 7 letters plus 57 blanks, before the second
    // cause's text.
    EXPECT_EQ(value_of(keys, 1903), "PRIMERA" + std::string(57, ' ') + "SEGUNDA");
    EXPECT_EQ(value_of(keys, 40029), "1.25");
    // STAFF14 is in the second staff row: the year's key 4123 has 9.00, and its previous-year key
    // is absent because nothing was set for it.
    EXPECT_EQ(value_of(keys, 41239), "(absent)");
    EXPECT_EQ(value_of(keys, 4123), "9.00");
    EXPECT_EQ(value_of(keys, 8091001), "CONSEJERO 1");
    EXPECT_EQ(value_of(keys, 8091002), "CONSEJERO 3");
    EXPECT_EQ(value_of(keys, 8091010), "CONSEJERO 11");
    EXPECT_EQ(value_of(keys, 8091011), "(absent)");
    EXPECT_EQ(value_of(keys, 8081209), std::string(50, ' '));   // always written, blanks kept

    // Without the fourth row the key holds the third's text alone; without the third none.
    ASSERT_TRUE(model::replace_texts<tlv::model::I3>(db(), kN, {first, staff, cause1}));
    keys = document_keys();
    EXPECT_EQ(value_of(keys, 1903), "PRIMERA");
    ASSERT_TRUE(model::replace_texts<tlv::model::I3>(db(), kN, {first}));
    keys = document_keys();
    EXPECT_EQ(value_of(keys, 1903), "(absent)");
    EXPECT_EQ(value_of(keys, 4123), "(absent)");
    // The first characteristics row alone still gives its own key; only the keys of the removed
    // rows vanish.
    EXPECT_EQ(value_of(keys, 40029), "1.25");
}

TEST(XmlAccountsFile, TheFileThatCannotBeWrittenIsToldAndNotTakenForWritten) {
    ProgramFixture pf;
    small_declarant();
    // A full disk under the deposit file: the bytes never arrive.
    std::filesystem::create_directories(pf.root + "/D2_2019/007");
    // Linux's /dev/full accepts the open but fails every write with "no space", so the run reaches
    // a real write error.
    std::filesystem::create_symlink("/dev/full", deposit_host(pf));
    // The queued Enter answers the error message's wait for a key; keys_left of zero then shows
    // the message consumed it.
    pf.keys("{Enter}");
    EXPECT_FALSE(CUEN_XML());
    // Row 23 is where the message appears; the path in it is written with backslashes.
    EXPECT_NE(pf.row(23).find("¡ ERROR AL GRABAR \\D2_2019\\007\\DEPOSITO.XML !"), std::string::npos) << pf.row(23);
    EXPECT_EQ(pf.keys_left(), 0u) << "the message waits for a key";
}

// The file's write, closing or rename failing on the disk (through the failure seam): the user is
// told, and the earlier file is left whole rather than a part of the new one.
TEST(XmlAccountsFile, AFailingWriteIsToldAndLeavesTheEarlierFileWhole) {
    using failing_file::FileGoneBad;
    for (FileGoneBad::At at : {FileGoneBad::At::Write, FileGoneBad::At::Close, FileGoneBad::At::Rename}) {
        SCOPED_TRACE(static_cast<int>(at));
        ProgramFixture pf;
        small_declarant();
        std::filesystem::create_directories(pf.root + "/D2_2019/007");
        { std::ofstream(deposit_host(pf)) << "written by the Registry's program"; }
        // Fails only the named file at the chosen step: write, close or rename.
        FileGoneBad disk("DEPOSITO.XML", at);
        pf.keys("{Enter}");
        {
            // The seam is installed only inside this scope, so the check of the earlier file
            // afterwards reads the real disk.
            failing_file::Seam seam(&disk);
            EXPECT_FALSE(CUEN_XML());
        }
        // At least one failure proves the run reached the chosen step; without this, a run that
        // never wrote would pass too.
        EXPECT_GT(disk.failures(), 0);
        EXPECT_NE(pf.row(23).find("¡ ERROR AL GRABAR \\D2_2019\\007\\DEPOSITO.XML !"), std::string::npos) << pf.row(23);
        // The earlier content survives each failure, whether it happens in the write, the close or
        // the rename.
        EXPECT_EQ(read_bytes(deposit_host(pf)), "written by the Registry's program");
    }
}

TEST(XmlAccountsFile, EachElementReachesItsKeysInBothYears) {
    ProgramFixture pf;
    add_company(kN, {{"NIF", "B12345678"}}, ymd(2019, 1, 1), ymd(2019, 12, 31));
    using Arr = std::vector<double> model::Declarant::*;
    const struct {
        Arr year, previous;
        int element;
        std::vector<long> codes;   // the year's codes showing it, in file order
    } cases[] = {
        {&model::Declarant::A_ACTI1, &model::Declarant::A_ACTI2, 2, {11000, 11100, 10000}},
        {&model::Declarant::A_ACTI1, &model::Declarant::A_ACTI2, 13, {12000, 12300, 12380, 12382, 10000}},
        {&model::Declarant::A_ACTI1, &model::Declarant::A_ACTI2, 19, {12000, 12500, 10000}},
        {&model::Declarant::A_PASI1, &model::Declarant::A_PASI2, 6, {20000, 21000, 21300, 21360, 30000}},
        {&model::Declarant::A_PASI1, &model::Declarant::A_PASI2, 13, {20000, 23000, 30000}},
        {&model::Declarant::A_PASI1, &model::Declarant::A_PASI2, 17, {31000, 31200, 31290, 30000}},
        {&model::Declarant::A_PASI1, &model::Declarant::A_PASI2, 29, {32000, 32500, 32580, 32582, 30000}},
        {&model::Declarant::A_RESU1, &model::Declarant::A_RESU2, 9, {40400, 49100, 49300, 49500}},
        {&model::Declarant::A_RESU1, &model::Declarant::A_RESU2, 27, {41100, 49100, 49300, 49500}},
        {&model::Declarant::A_RESU1, &model::Declarant::A_RESU2, 33, {41400, 41430, 49200, 49300, 49500}},
        {&model::Declarant::A_RESU1, &model::Declarant::A_RESU2, 46, {41800, 49200, 49300, 49500}},
        {&model::Declarant::A_RESU1, &model::Declarant::A_RESU2, 50, {41900, 49500}},
        {&model::Declarant::A_DIST1, &model::Declarant::A_DIST2, 3, {91003, 91004}},
        {&model::Declarant::A_DIST1, &model::Declarant::A_DIST2, 9, {91008, 91012}},
        {&model::Declarant::A_DIST1, &model::Declarant::A_DIST2, 11, {91011, 91012}},
        {&model::Declarant::A_DIST1, &model::Declarant::A_DIST2, 13, {}},   // not in the file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        // A fresh declarant for each case, so the only non-zero amounts are the two set here.
        prog().D = model::Declarant();
        (prog().D.*c.year)[c.element - 1] = 1;
        (prog().D.*c.previous)[c.element - 1] = 2;
        std::vector<long> year, previous;
        // The year's element is 1 and the previous year's is 2, so the values 1.00 and 2.00 show
        // which keys each year's element reaches.
        for (const auto& [code, value] : document_keys()) {
            if (value == "1.00") year.push_back(code);
            if (value == "2.00") previous.push_back(code);
        }
        EXPECT_EQ(year, c.codes);
        std::vector<long> expected_previous;
        // Each previous-year key is the year's key times ten plus 9: 11000 becomes 110009, and
        // 91003 becomes 910039.
        for (long code : c.codes) expected_previous.push_back(code * 10 + 9);
        EXPECT_EQ(previous, expected_previous);
    }
}
