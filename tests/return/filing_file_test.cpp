// The filing file of small declarants, byte by byte against the records the agency's design and
// the page tables give: the frame, the pages in list order with their conditions and sheets, the
// result type and the payment document, the text conversion, and the refusals of declarations
// the agency would reject.
#include <gtest/gtest.h>

#include <cmath>

#include "ui/dialogs.h"
#include "runtime/console/cp850.h"
#include "filing_support.h"
#include "return/filing_pages.h"

using namespace tlv;
using namespace filing_test;
using tlv::model::carac::I4_OFFICE;
using tlv::model::carac::I4_OFFICER;

namespace {

// Declarant number used by every test here; each test builds declarant 7 afresh inside its own
// ProgramFixture.
constexpr int kN = 7;

// Declarant 7: a small limited company with a calendar year, an Ñ and accents in its name, one
// officer who signs, a few balance figures (one negative) and a result of the return of zero.
void small_company(const std::map<std::string, std::string>& empre = {}) {
    // Entries of empre overwrite NOMBRE or add company fields; the refusal test passes NOPERIOD,
    // PERIODO or TELEFONO this way before the rest of the data is written.
    std::map<std::string, std::string> f = {{"NOMBRE", cp("Peña & Cía. (S.L.)")}};
    for (const auto& [k, v] : empre) f[k] = v;
    add_company(kN, f);
    // Regime "0" with flags 4 and 6; the merger refusal case rewrites this I3 record with flag 15.
    put_texts(kN, "I3", {characteristics("0", {4, 6})});
    // The office row follows its officer row; page 01 shows its appointment date at 421 as
    // 20180315 and the notary cut to twelve positions at 429.
    tlv::model::TextRow office(I4_OFFICE);
    office.set_date("APPOINTED", Date::from_ymd(2018, 3, 15));
    office.set_text("NOTARY", "NOTARIO PEREZ");
    put_texts(kN, "I4",
              {row(I4_OFFICER, {{"NIF", " 12345678Z"},
                                {"NAME", cp("GARCÍA LÓPEZ JUAN")},
                                {"PERSON", "F"},
                                {"OFFICE", "1"},
                                {"SIGNSTAX", "+"},
                                {"SIGNSCERT", "+"}}),
               office});
    // Balance sheet: assets 1 and 2 of the year.
    put_amounts(kN, "B ", std::vector<SlotValues>{{{1, 1000.50}, {2, -200.00}}, {}, {}, {}});
    // A zero result; the result-type test overwrites this slot with each case's amount.
    put_amounts(kN, "L5", {{tlv::model::L5_STATE_RESULT, 0.0}});
}

// The same bytes the field writer gives for this company name in the text conversion case, without
// the trailing blanks of its wider field.
std::string name_bytes() { return std::string("PE\xD1" "A & C A.  S.L."); }

// The design's alphanumeric set plus the three characters that the frame's tags need.
bool in_character_set(unsigned char c) { return design::alphanumeric(c) || c == '<' || c == '>' || c == '/'; }

}  // namespace

TEST(FilingFile, ASmallCompanysFileIsTheFrameAndItsPagesInListOrderByteForByte) {
    tlvtest::ProgramFixture pf;
    small_company();
    const filing::Composed file = compose(kN);
    ASSERT_TRUE(file.ok()) << cp850_to_utf8(file.refusal);
    const std::string& b = file.bytes;

    // The frame: header, auxiliary block, trailer; nothing after it.
    const std::string head = std::string("<T200020190A0000><AUX>") + std::string(70, ' ') + "2.00    A00000000" +
                             std::string(213, ' ') + "</AUX>";
    // The header is 17 + 5 + 70 + 17 + 213 + 6 = 328 bytes, and the trailer is 18.
    EXPECT_EQ(b.substr(0, head.size()), head);
    EXPECT_EQ(b.substr(b.size() - 18), "</T200020190A0000>");
    // One line, every byte in the design's character set (the tags' "<", ">" and "/" included).
    for (size_t i = 0; i < b.size(); ++i) ASSERT_TRUE(in_character_set(static_cast<unsigned char>(b[i]))) << "byte " << i + 1;

    // The plain list without the optional pages; each record of its design length.
    std::vector<std::string> codes;
    // Header and trailer lengths plus every record's length must add up to the file size, so the
    // check fails on any gap, overlap or stray byte between records.
    size_t total = head.size() + 18;
    for (const Record& r : records(b)) {
        codes.push_back(r.code);
        // page_of looks up the design page by its code; a code unknown to the design would make
        // this dereference fail.
        EXPECT_EQ(static_cast<int>(r.bytes.size()), design::page_of(r.code)->length) << r.code;
        total += r.bytes.size();
    }
    // Pages 10000 and 11000 (the equity variant) and 15000 to 18B00 are absent; 19000 is present
    // although the declarant has no distribution data.
    EXPECT_EQ(codes, (std::vector<std::string>{"01000", "02000", "03000", "04000", "05000", "06000", "07000", "08000",
                                               "12000", "13000", "14000", "14B00", "19000", "DID00"}));
    EXPECT_EQ(total, b.size());
    // The composer's page list must name the records in the same order in which they appear in the
    // bytes.
    EXPECT_EQ(file.pages, codes);

    // Page 01, whole: identification, flags, representative and signing officer, reference.
    const std::string officer_name = "GARC A L PEZ JUAN";
    // Accented letters become blanks, so "GARCÍA LÓPEZ" gives "GARC A L PEZ", and the stored NIF "
    // 12345678Z" loses its leading blank. Position 130 holds the nine-digit telephone that the
    // refusal case overflows with ten digits. Position 592 holds the reference written as in the
    // backslash case of the field writer test.
    const std::string p01 = expected("01000", {{13, "N"},
                                               {14, "B12345674"},
                                               {23, name_bytes()},
                                               {103, "2019"},
                                               {107, "0A"},
                                               {109, "20190101"},
                                               {117, "20191231"},
                                               {125, "1"},
                                               {126, "2562"},
                                               {130, "987654321"},
                                               {139, "000000000"},
                                               {172, "1"},   // reduced-size entity
                                               {208, "1"},
                                               {210, "303"},
                                               {338, officer_name},
                                               {359, "12345678Z"},   // the check letter kept
                                               {376, officer_name},
                                               {412, "12345678Z"},
                                               {421, "20180315"},
                                               {429, "NOTARIO PERE"},
                                               {592, "AEAT 200 20019007.TL"},
                                               {612, officer_name},
                                               {662, "987654321"},
                                               {743, "1"}});
    // first_difference returns an empty string when the two records match, so a failure prints the
    // first position where they part.
    EXPECT_EQ(first_difference(record_of(b, "01000").bytes, p01), "");

    // Page 03: the assets, a negative one as the signed design allows.
    const std::string p03 = expected("03000", {{13, cents(80050)}, {30, cents(80050)}, {98, cents(100050)}, {183, cents(-20000)}});
    // Asset 1 is 1000.50 (100050 cents) and asset 2 is -200.00. Positions 13 and 30 carry their
    // sum, 100050 - 20000 = 80050 cents.
    EXPECT_EQ(first_difference(record_of(b, "03000").bytes, p03), "");

    // The payment document of a zero result.
    const std::string did = expected("DID00", {{13, "0"},
                                               {14, "2019"},
                                               {18, "1"},
                                               {19, "0A"},
                                               {21, "010119311219"},
                                               {33, "B12345674"},
                                               {42, name_bytes()},
                                               {323, "1"}});
    // Position 21 holds the period start and end in ddmmyy form, as the period date case of the
    // field writer test produces. Position 323 is "1" here, for a zero result, while every nonzero
    // result in the payment-matrix test expects "0".
    EXPECT_EQ(first_difference(record_of(b, "DID00").bytes, did), "");
}

// Only the option passed to compose differs, so every difference between the two files comes from
// the variant.
TEST(FilingFile, TheVariantWithTheStatementOfChangesInEquityAddsPages10And11AndSaysSoOnPage01) {
    tlvtest::ProgramFixture pf;
    small_company();
    const filing::Composed plain = compose(kN, "P"), equity = compose(kN, "E");
    ASSERT_TRUE(plain.ok() && equity.ok());
    // Page 01 position 211 records the variant: "0" for the plain file and "3" for the equity one.
    EXPECT_EQ(record_of(plain.bytes, "01000").at(211, 1), "0");
    EXPECT_EQ(record_of(equity.bytes, "01000").at(211, 1), "3");
    EXPECT_TRUE(records_of(plain.bytes, "10000").empty());
    ASSERT_EQ(equity.pages.size(), plain.pages.size() + 2);
    // Index 8 is where 12000 stands in the plain list, so pages 10 and 11 come right after 08000.
    EXPECT_EQ(equity.pages[8], "10000");
    EXPECT_EQ(equity.pages[9], "11000");
}

// Builds the options and view by hand instead of using the compose helper, so that the reference
// setting can be switched off before composing.
TEST(FilingFile, AReferenceSettingOfMinusLeavesTheReferenceBlank) {
    tlvtest::ProgramFixture pf;
    small_company();
    load(kN);
    const model::DeclarantView v(db(), kN, prog().D);
    filing::Options o = options(kN);
    o.refer = false;
    const filing::Composed f = filing::compose(v, o);
    ASSERT_TRUE(f.ok());
    // With refer false, all twenty reference positions at 592 stay blank instead of holding the
    // reference text of the first test.
    EXPECT_EQ(record_of(f.bytes, "01000").at(592, 20), std::string(20, ' '));
}

// ---- the result of the return: page 01 position 13 and the payment document

namespace {

// One row of the payment matrix: R is the state result (negative for a refund), the four strings
// feed the bank record, and the remaining fields give the expected bytes. A null refused means the
// file must be produced.
struct ResultCase {
    const char* what;
    double R;
    std::string account, receipt, cash, waiver;
    char type;                 // page 01 position 13
    // One type letter, seventeen amount positions and one indicator, nineteen positions in all.
    std::string did173_191;    // refund type, refund amount, account indicator
    std::string did_account;   // 192-225
    std::string did237_254;    // payment type and amount
    std::string did255;        // payment account
    const char* refused;       // the refusal's text, when refused
};

// s must not be longer than n, or the subtraction wraps around.
std::string pad(const std::string& s, size_t n) { return s + std::string(n - s.size(), ' '); }

}  // namespace

TEST(FilingFile, TheResultTypeAndThePaymentMatrixFollowTheAccountTheCashFlagAndTheWaiver) {
    // The account stored without a country prefix is expected with "ES" in front, padded to the
    // 34-position account field.
    const std::string iban = pad(std::string("ES") + kAccount, 34);
    const ResultCase cases[] = {
        {"refund to the account", -1234.56, kAccount, "", "", "", 'D', "D" + cents(123456) + "1", iban, " " + cents(0),
         std::string(34, ' '), nullptr},
        {"refund waived", -1234.56, "", "", "", "+", 'R', "R" + cents(123456) + "0", std::string(34, ' '), " " + cents(0),
         std::string(34, ' '), nullptr},
        {"payment charged to the account", 2500, kAccount, "", "", "", 'U', " " + cents(0) + "0", std::string(34, ' '),
         "U" + cents(250000), iban, nullptr},
        {"payment in cash", 2500, "", "", "+", "", 'I', " " + cents(0) + "0", std::string(34, ' '), "I" + cents(250000),
         std::string(34, ' '), nullptr},
        {"cash wins over the account", 2500, kAccount, "", "+", "", 'I', " " + cents(0) + "0", std::string(34, ' '),
         "I" + cents(250000), std::string(34, ' '), nullptr},
        {"refund with neither account nor waiver", -10, "", "", "", "", ' ', "", "", "", "",
         "FALTA LA CUENTA PARA LA DEVOLUCIÓN O LA RENUNCIA"},
        {"refund whose final data hold only the earlier receipt", -10, "", "1234567890123", "", "", ' ', "", "", "", "",
         "FALTA LA CUENTA PARA LA DEVOLUCIÓN O LA RENUNCIA"},
        {"payment with neither account nor cash", 10, "", "", "", "", ' ', "", "", "", "",
         "FALTA LA CUENTA DE CARGO O EL INGRESO EN EFECTIVO"},
        {"an account whose check digits fail", 10, "9021000418450200051332", "", "", "", ' ', "", "", "", "",
         "LA CUENTA IBAN ES INCORRECTA"},
        {"an account with a group left blank", -10, "91210004    0200051332", "", "", "", ' ', "", "", "", "",
         "LA CUENTA IBAN ES INCORRECTA"},
    };
    for (const ResultCase& rc : cases) {
        SCOPED_TRACE(rc.what);
        tlvtest::ProgramFixture pf;
        small_company();
        put_amounts(kN, "L5", {{tlv::model::L5_STATE_RESULT, rc.R}});
        // With all four bank fields empty no BA record is written at all, which is how the two
        // "neither" cases arise.
        if (!rc.account.empty() || !rc.receipt.empty() || !rc.cash.empty() || !rc.waiver.empty())
            put_texts(kN, "BA", {bank(rc.account, rc.receipt, rc.cash, rc.waiver)});
        const filing::Composed f = compose(kN);
        // A refusal must leave bytes empty, so no partial file exists alongside the message.
        if (rc.refused) {
            EXPECT_FALSE(f.ok());
            EXPECT_TRUE(f.bytes.empty());
            EXPECT_NE(cp850_to_utf8(f.refusal).find(rc.refused), std::string::npos) << cp850_to_utf8(f.refusal);
            EXPECT_NE(cp850_to_utf8(f.refusal).find("FICHERO NO GENERADO"), std::string::npos);
            // The limit is counted in CP850 bytes before conversion, where each accented letter
            // takes a single byte.
            EXPECT_LE(f.refusal.size(), 75u) << "the message line holds columns 4 to 78";
            continue;
        }
        ASSERT_TRUE(f.ok()) << cp850_to_utf8(f.refusal);
        EXPECT_EQ(record_of(f.bytes, "01000").at(13, 1), std::string(1, rc.type));
        const Record did = record_of(f.bytes, "DID00");
        // The result rounded to cents: -1234.56 becomes -123456 and 2500 becomes 250000.
        EXPECT_EQ(did.at(156, 17), cents(std::llround(rc.R * 100)));
        EXPECT_EQ(did.at(173, 19), rc.did173_191);
        EXPECT_EQ(did.at(192, 34), rc.did_account);
        // Positions 226-236 stay blank and 289-322 stay zero in every accepted case, whatever the
        // result type.
        EXPECT_EQ(did.at(226, 11), std::string(11, ' '));
        EXPECT_EQ(did.at(237, 18), rc.did237_254);
        EXPECT_EQ(did.at(255, 34), rc.did255);
        EXPECT_EQ(did.at(289, 34), std::string(34, '0'));
        EXPECT_EQ(did.at(323, 1), "0");
    }
}

// ---- values the agency would reject

TEST(FilingFile, AValueTheAgencyWouldRejectRefusesTheFileNamingThePageAndTheBoxOrPosition) {
    // data writes extra records after small_company; an empty lambda means the case works only
    // through the company fields chosen below.
    struct Case {
        const char* what;
        std::function<void()> data;
        const char* message;
    };
    const Case cases[] = {
        {"a negative increase in an unsigned box",
         [] { put_amounts(kN, "A1", {{3, -50.0}}); }, "PÁG. 12 CASILLA 00355: NEGATIVO NO ADMITIDO"},
        {"empty period dates", [] {}, "PÁG. 01 POS. 109: VACÍO, DEBE SER NUMÉRICO"},
        {"a kind of period left blank", [] {}, "PÁG. 01 POS. 125: VACÍO, DEBE SER NUMÉRICO"},
        {"an officer's kind outside the design's list",
         [] {
             // PERSON sits at page 02 position 22, right after the nine-position NIF that starts
             // at 13.
             put_texts(kN, "I4", {row(I4_OFFICER, {{"NIF", "B11111111"}, {"NAME", "X"}, {"PERSON", "X"}, {"OFFICE", "1"}}),
                                  row(I4_OFFICE, {})});
         },
         "PÁG. 02 POS. 22: VALOR \"X\" NO ADMITIDO"},
        {"a telephone longer than its field",
         [] {}, "PÁG. 01 POS. 130: NÚMERO DEMASIADO GRANDE"},
        {"a complementary return without the earlier receipt",
         [] { put_texts(kN, "I3", {characteristics("0", {}, {{"FLAG8", "1"}})}); },
         "FALTA EL JUSTIFICANTE DE LA DECLARACIÓN ANTERIOR"},
        {"a merger of a kind that is not a letter",
         [] {
             // The merger's KIND goes to page 23 position 13, and "1" fails the alphabetic check.
             // Flag 15 below is what brings page 23 into the file.
             put_texts(kN, "FU", {row(tlv::model::carac::FU_1, {{"KIND", "1"}}), row(tlv::model::carac::FU_2, {})});
             put_texts(kN, "I3", {characteristics("0", {15})});
         },
         "PÁG. 23 POS. 13: DEBE SER ALFABÉTICO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tlvtest::ProgramFixture pf;
        std::map<std::string, std::string> empre;
        // These comparisons must match the case texts exactly; a mismatch would skip the company
        // field, and the expected refusal would not appear.
        if (std::string(c.what) == "empty period dates") empre["NOPERIOD"] = "+";
        if (std::string(c.what) == "a kind of period left blank") empre["PERIODO"] = " ";
        if (std::string(c.what) == "a telephone longer than its field") empre["TELEFONO"] = "9876543210";
        small_company(empre);
        c.data();
        const filing::Composed f = compose(kN);
        EXPECT_FALSE(f.ok());
        EXPECT_TRUE(f.bytes.empty());
        const std::string m = cp850_to_utf8(f.refusal);
        EXPECT_NE(m.find(c.message), std::string::npos) << m;
        // As in the result test, the byte count of the CP850 message must fit the 75 columns.
        EXPECT_LE(f.refusal.size(), 75u) << "the message line holds columns 4 to 78";
    }
}

// ---- complementary sheets and missing records

TEST(FilingFile, SevenOfficersTakeASecondSheetOfPage02WithTheRestAndEmptyRows) {
    // Each officer row of page 02 is 70 positions long: NIF 13-21, person 22, representative flag
    // 23, then the name. Five rows fit on a sheet.
    tlvtest::ProgramFixture pf;
    small_company();
    std::vector<TextRow> rows;
    for (int i = 1; i <= 7; ++i) {
        // The leading blank of each NIF is dropped, so officer i appears as "1000000iA".
        rows.push_back(row(I4_OFFICER, {{"NIF", " 1000000" + std::to_string(i) + "A"},
                                        {"NAME", "OFFICER " + std::to_string(i)},
                                        {"PERSON", "F"},
                                        {"OFFICE", i == 7 ? "R" : "5"},
                                        {"SIGNSTAX", i == 1 ? "+" : ""}}));
        // Each officer row is followed by its office row, in the same pairing that small_company
        // uses.
        rows.push_back(row(I4_OFFICE, {}));
    }
    put_texts(kN, "I4", rows);
    put_texts(kN, "P1", {row(tlv::model::carac::P1, {{"NIF", "B22222222"}, {"NAME", "PARTICIPADA SA"}, {"PROVINCE", "24"}})});
    put_texts(kN, "P2", {row(tlv::model::carac::P2, {{"NIF", "  1234567L"}, {"NAME", "SOCIA"}, {"PROVINCE", "24"}, {"PERSON", "F"}})});
    const filing::Composed f = compose(kN);
    ASSERT_TRUE(f.ok()) << cp850_to_utf8(f.refusal);
    const std::vector<Record> sheets = records_of(f.bytes, "02000");
    ASSERT_EQ(sheets.size(), 2u);
    // Position 12 marks the sheet: blank for the first, "C" for the complementary one.
    EXPECT_EQ(sheets[0].at(12, 1), " ");
    EXPECT_EQ(sheets[1].at(12, 1), "C");
    // The first sheet: officers 1 to 5.
    EXPECT_EQ(sheets[0].at(13, 9), "10000001A");
    // Officer 5 starts at 13 + 70 * 4 = 293.
    EXPECT_EQ(sheets[0].at(13 + 70 * 4, 9), "10000005A");
    // The capital lists: NIFs padded with zeros to nine in their fifteen positions, the letter kept.
    EXPECT_EQ(sheets[0].at(363, 47), "B22222222      PARTICIPADA SA                24");
    EXPECT_EQ(sheets[0].at(1403, 17), "01234567L      0F");
    // The second: officers 6 and 7 (7 the representative), then three empty rows.
    const std::string second = expected("02000", {{13, "10000006AF0OFFICER 6"},
                                                   {83, "10000007AF1OFFICER 7"},
                                                   {1871, "0000000000"}},
                                        'C');
    EXPECT_EQ(first_difference(sheets[1].bytes, second), "");
    // The files' page list: the second sheet follows the first at once.
    EXPECT_EQ(f.pages[1], "02000");
    EXPECT_EQ(f.pages[2], "02000");
}

// Page 12 is written even with no A records, and its position 115 holds "1" in any case.
TEST(FilingFile, ADeclarantWithoutAdjustmentsStillGetsPage12WithItsConstant) {
    tlvtest::ProgramFixture pf;
    small_company();
    const filing::Composed f = compose(kN);
    ASSERT_TRUE(f.ok());
    EXPECT_EQ(first_difference(record_of(f.bytes, "12000").bytes, expected("12000", {{115, "1"}})), "");
}

// F_IMPSO formats one value into one field, and every result must be exactly the field's width.
TEST(FilingFile, TheFieldWriterAndTheTextConversionKeepEveryFieldAtItsWidth) {
    struct Case {
        const char* what;
        pages::Field f;
        pages::Value v;
        std::string want;
    };
    const Case cases[] = {
        {"a negative amount", pages::amount(17, {}), -1234.56, "N0000000000123456"},
        {"an amount rounded half up at the cent", pages::amount(17, {}), 1234.565, "00000000000123457"},
        {"zero", pages::amount(17, {}), 0.0, std::string(17, '0')},
        {"a percentage times 100", pages::number(5, {}), 25.5 * 100, "02550"},
        {"a telephone read as a number", pages::number(9, {}), VAL("12-3456789"), "000000012"},
        {"a name converted", pages::text(20, {}), cp("  Peña & Cía. (S.L.) "), std::string("PE\xD1" "A & C A.  S.L.   ")},
        {"lower case, cedilla, symbols", pages::text(12, {}), cp("açb;:_'x%$"), std::string("A\xC7" "B;:_'X    ")},
        {"a text cut to its width", pages::text(3, {}), std::string("ABCDEF"), "ABC"},
        {"an empty date", pages::date(8, {}, "yyyymmdd"), Date{}, "        "},
        {"a period date", pages::date(6, {}, "ddmmyy"), Date::from_ymd(2019, 12, 31), "311219"},
        {"a NIF padded to nine in fifteen", pages::zero_padded(15, {}, 9), std::string("  1234567L"), "01234567L      "},
        {"an empty NIF", pages::zero_padded(9, {}), std::string("          "), "         "},
        {"an indicator", pages::indicator({}), std::string("R"), "R"},
        {"a reference with backslashes", pages::text(20, {}), std::string("\\AEAT\\200\\20019007.TLV"), "AEAT 200 20019007.TL"},
    };
    for (const Case& c : cases) {
        const std::string got = F_IMPSO(c.f, c.v);
        EXPECT_EQ(got, c.want) << c.what;
        EXPECT_EQ(static_cast<int>(got.size()), c.f.width) << c.what;
    }
}

// Pages 04 to 08: the rest of the balance sheet and the profit and loss account. Element i of each
// array holds i euros, so every element and every sum stands at its own position with its own value.
TEST(FilingFile, TheBalanceSheetAndTheProfitAndLossAccountFillPages04To08AtTheirPositions) {
    tlvtest::ProgramFixture pf;
    small_company();
    // Slot i gets i euros, so elements(21) holds 1 to 21.
    auto elements = [](int n) {
        SlotValues v;
        for (int i = 1; i <= n; ++i) v.push_back({i, static_cast<double>(i)});
        return v;
    };
    // The first B record feeds page 04, and the second feeds pages 05 and 06.
    put_amounts(kN, "B ", std::vector<SlotValues>{elements(21), elements(32), {}, {}});
    // The first PE record feeds page 07 with elements 1-28 and page 08 with elements 29-50.
    put_amounts(kN, "PE", std::vector<SlotValues>{elements(50), {}});
    const filing::Composed f = compose(kN);
    ASSERT_TRUE(f.ok()) << cp850_to_utf8(f.refusal);
    auto e = [](long long euros) { return cents(euros * 100); };
    // An arithmetic series: sum(14, 22) = 36 * 9 / 2 = 162, and sum(1, 21) = 231.
    auto sum = [](long long a, long long b) { return (a + b) * (b - a + 1) / 2; };   // a + ... + b

    // Position 540 is the total of the first record, e(231), that is 23100 cents.
    const std::string p04 = expected("04000", {{13, e(12 + 13 + 14 + 15)}, {30, e(12 + 13)}, {47, e(12)}, {64, e(13)},
                                               {166, e(14)}, {183, e(15)}, {200, e(16 + 17)}, {217, e(16)},
                                               {319, e(17)}, {336, e(18 + 19)}, {353, e(18)}, {455, e(19)},
                                               {472, e(20)}, {489, e(21)}, {540, e(sum(1, 21))}});
    EXPECT_EQ(first_difference(record_of(f.bytes, "04000").bytes, p04), "");

    const std::string p05 = expected(
        "05000", {{13, e(sum(1, 13))}, {30, e(sum(1, 11))}, {47, e(1 + 2)}, {64, e(1)},  {81, e(2)},  {98, e(3)},
                  {115, e(4 + 5 + 6)}, {149, e(6)},         {183, e(4)},    {200, e(5)}, {217, e(7)}, {234, e(8)},
                  {285, e(9)},         {302, e(10)},        {319, e(11)},   {455, e(12)}, {472, e(13)},
                  {489, e(sum(14, 22))}, {506, e(14)},      {591, e(15 + 16 + 17)},       {625, e(15)}, {642, e(16)},
                  {693, e(17)},        {710, e(18)},        {727, e(19)},   {744, e(20)}, {761, e(21)}, {778, e(22)}});
    EXPECT_EQ(first_difference(record_of(f.bytes, "05000").bytes, p05), "");

    const std::string p06 = expected("06000", {{13, e(sum(23, 32))}, {47, e(23)}, {98, e(24 + 25 + 26)}, {132, e(24)},
                                               {149, e(25)}, {200, e(26)}, {217, e(27)}, {234, e(28 + 29 + 30)},
                                               {251, e(28 + 29)}, {268, e(28)}, {285, e(29)}, {404, e(30)},
                                               {421, e(31)}, {438, e(32)}, {455, e(sum(1, 32))}});
    // Position 455 totals all 32 elements of the second record, sum(1, 32) = 528.
    EXPECT_EQ(first_difference(record_of(f.bytes, "06000").bytes, p06), "");

    const std::string p07 = expected(
        "07000", {{13, e(1)},           {149, e(2)},          {166, e(3)},          {183, e(sum(4, 9))}, {200, e(4 + 5)},
                  {217, e(4)},          {234, e(5)},          {251, e(6 + 7)},      {268, e(6)},         {285, e(7)},
                  {302, e(8)},          {319, e(9)},          {336, e(10 + 11 + 12)}, {353, e(10 + 11)}, {370, e(10)},
                  {387, e(11)},         {404, e(12)},         {421, e(sum(13, 19))}, {438, e(13)},       {455, e(14)},
                  {472, e(15)},         {489, e(16)},         {506, e(17)},         {523, e(18)},        {540, e(19)},
                  {557, e(20)},         {659, e(21)},         {676, e(22)},         {693, e(23)},        {710, e(sum(24, 27))},
                  {727, e(24 + 25)},    {744, e(24)},         {761, e(25)},         {778, e(26 + 27)},   {795, e(26)},
                  {812, e(27)},         {863, e(28)},         {880, e(sum(1, 28))}});
    EXPECT_EQ(first_difference(record_of(f.bytes, "07000").bytes, p07), "");

    const std::string p08 = expected(
        "08000", {{13, e(sum(29, 33))}, {30, e(29 + 30)},    {47, e(29)},          {64, e(30)},          {81, e(31 + 32)},
                  {98, e(31)},          {115, e(32)},        {132, e(33)},         {149, e(34 + 35 + 36)}, {166, e(34)},
                  {183, e(35)},         {200, e(36)},        {217, e(37)},         {268, e(38)},         {285, e(sum(39, 46))},
                  {302, e(sum(39, 42))}, {319, e(39)},       {336, e(40)},         {353, e(41)},         {370, e(42)},
                  {387, e(sum(43, 46))}, {404, e(43)},       {421, e(44)},         {438, e(45)},         {455, e(46)},
                  {472, e(47 + 48 + 49)}, {489, e(47)},      {506, e(48)},         {523, e(49)},         {540, e(sum(29, 49))},
                  {557, e(sum(1, 49))}, {574, e(50)},        {591, e(sum(1, 50))}, {625, e(sum(1, 50))}});
    // Positions 591 and 625 both carry sum(1, 50) = 1275, while 557 stops at element 49.
    EXPECT_EQ(first_difference(record_of(f.bytes, "08000").bytes, p08), "");
}
