// The XML accounts file read by the Mercantile Registry's deposit program: DEPOSITO.XML in the
// company's deposit folder "\D2_2019\nnn" (nnn the declarant number with three digits), which the
// Registry's program creates; this program overwrites the file.
//
// File layout. UTF-8 bytes, one element or tag per line, lines separated by CR LF, no line end
// after the last line, no indentation:
//
//   <?xml version="1.0" encoding="utf-8"?>
//   <Esquema xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
//   (empty line)
//   <Cabecera>
//   <CIF>NIF trimmed</CIF>
//   <RazonSocial>NOMBRE through F_ALFAXML, trimmed</RazonSocial>
//   <Descripcion>first 20 characters of NOMBRE through F_ALFAXML</Descripcion>
//   <TipoCuestionario>Pymes</TipoCuestionario>
//   <IdiomaCuestionario>Castellano</IdiomaCuestionario>
//   <MemoriaNormalizada>False</MemoriaNormalizada>
//   <Ejercicio>2019</Ejercicio>
//   </Cabecera>
//   (empty line)
//   <Claves>
//   <Clave><Codigo>code</Codigo><Valor>value</Valor></Clave>     one line per key written
//   (empty line)
//   </Claves>
//   (empty line)
//   </Esquema>
//
// Keys come in the order of the key tables of xml.cpp: identification, distribution of results,
// balance sheet, profit and loss, closing keys. A key whose value is empty (a number equal to 0,
// a text of blanks, the empty date) is not written, except the presenter's e-mail, always written.
// Values: amounts and counts as STR(v, 17, 2) without blanks ("1234.50", "-0.75"), whole numbers
// as STR(v, n, 0) without blanks, dates "dd.mm.yyyy", texts through F_ALFAXML and trimmed.
//
// Every text element's content is escaped ("&" "&amp;", "<" "&lt;", ">" "&gt;"; in attributes
// also the double quote), and the texts not taken through F_ALFAXML (the CIF, the e-mail) are
// converted from code page 850 to UTF-8 with control characters written as blanks, so the file is
// well-formed whatever the declarant's data hold.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "model/view.h"
#include "runtime/format/format.h"
#include "runtime/memfile/memfile.h"

namespace tlv {

namespace accounts {

// The presenter settings written in the closing keys, as stored (code page 850).
struct Presenter {
    std::string MMEMPRENOM, MMEMPRENIF, MMEMPREDIR, MMEMPRENUM, MMEMPREMUN, MMEMPRECOD, MMEMPRETEL, MMEMPRECOR;
};
Presenter presenter_of(const MemStore& settings);

// What the keys are read from.
struct XmlSource {
    const model::DeclarantView& view;   // EMPRE, the I2, I3, I4 and M6 records, the working arrays
    const Presenter& presenter;
};

// A key's value and how it is written.
struct XmlValue {
    enum class Kind { Number, Date, Text, Verbatim };
    Kind kind = Kind::Text;
    double number = 0;
    int width = 17, decimals = 2;   // Number: STR(number, width, decimals)
    Date date;
    std::string text;   // Text, Verbatim: code page 850

    static XmlValue amount(double v) { return {Kind::Number, v, 17, 2, {}, {}}; }
    static XmlValue whole(double v, int digits) { return {Kind::Number, v, digits, 0, {}, {}}; }
    static XmlValue day(Date d) { return {Kind::Date, 0, 17, 2, d, {}}; }
    static XmlValue str(std::string cp850) { return {Kind::Text, 0, 17, 2, {}, std::move(cp850)}; }
    // Written as it stands (converted and escaped only): blanks kept, written also when blank.
    static XmlValue verbatim(std::string cp850) { return {Kind::Verbatim, 0, 17, 2, {}, std::move(cp850)}; }
};

// The document being written: its lines without line ends, and the line counter of F_XMLSIM and
// F_XMLCOD (the line last written to, 0 at the start).
class XmlDocument {
public:
    // Moves `advance` lines down (0 stays on the line) and writes the text from column `col`
    // (blanks fill up to it; a column already written over is not overwritten but followed).
    void put(int advance, int col, std::string_view utf8);
    const std::vector<std::string>& lines() const { return lines_; }
    // The bytes of the file: the lines joined by CR LF, nothing after the last.
    std::string bytes() const;

private:
    std::vector<std::string> lines_;
    int line_ = 0;
};

// Content of a text element or attribute: code page 850 to UTF-8, control characters as blanks,
// "&", "<", ">" escaped (and the double quote in an attribute).
std::string xml_text(std::string_view cp850, bool attribute = false);
// The value text of a key, empty when the key is not written.
std::string value_text(const XmlValue& v);

// The whole document of the declarant (CUEN_XML without the file).
XmlDocument accounts_document(const XmlSource& src);

// True when the bytes are a well-formed XML document for an independent parser (libxml2);
// otherwise false, with the parser's first complaint in `why` when given.
bool xml_well_formed(std::string_view bytes, std::string* why = nullptr);

// "\D2_2019\007\DEPOSITO.XML" for declarant 7.
std::string deposit_xml_file(int n);

}  // namespace accounts

// F_ALFAXML: trailing blanks removed; code page 850 letters ñ Ñ Ç ç á é í ó ú become n N C c a e i
// o u; codes 32-93, 95 and 97-122 stay; every other character becomes a blank.
std::string F_ALFAXML(std::string_view cp850);

// F_XMLSIM: moves down `advance` lines, to the column, and writes the text (UTF-8 as it stands).
void F_XMLSIM(accounts::XmlDocument& doc, int advance, int col, std::string_view utf8);
// F_XMLCOD: one key line on the next line, or nothing for an empty value; true when written.
bool F_XMLCOD(accounts::XmlDocument& doc, long code, const accounts::XmlValue& v);

// The key groups of the distribution of results, the balance sheet, the profit and loss account.
void XMLDISTR(accounts::XmlDocument& doc, const accounts::XmlSource& src);
void XMLBALAN(accounts::XmlDocument& doc, const accounts::XmlSource& src);
void XMLRESUL(accounts::XmlDocument& doc, const accounts::XmlSource& src);

// Writes the XML accounts file of the current declarant (MNUMERO) through the printer target,
// then reads it back: true when the file holds exactly the document and it is well-formed. On
// false the user has been told on the message line (after a key).
bool CUEN_XML();

}  // namespace tlv
