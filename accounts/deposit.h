// The digital deposit of the annual accounts at the Mercantile Registry: the deposit dialog, which
// fills the company's deposit folder "\D2_2019\nnn" (made by the Registry's own deposit program)
// with the XML accounts file, writes the notes and the meeting certificate as text documents the
// user attaches there, shows each in the viewer, and records whether the accounts count as printed
// (CUENTA and MEMORIA "+ ") or not ("- ").
//
// The mark is offered only when every file of the run was written: a missing deposit file, a
// file that could not be written or an XML file that does not read back well-formed ends the
// dialog with a message and leaves the status fields as they were.
#pragma once
#include <string>

namespace tlv {

// The deposit dialog for the current declarant (MNUMERO), of the kind MDEPODIGI. True when it
// ended with the marking question answered and the mark written.
bool DEPOSDIG();
// The notes to the accounts into .\MEMORIAS\MEM19nnn.TXT, then shown in the viewer; the
// certificate of the meeting into .\CERTIFIC\CER19nnn.TXT, likewise. The folder is made when
// missing. False (the user told) when the file could not be written.
bool MEMO_TXT();
bool CERT_TXT();

// The accounts view's pages the documents are printed from, run in printing mode (device on the
// printer, MOPCION "3", MMEMLASER "+"): the notes to the accounts and the meeting certificate.
bool F_VISCUM1();
void VISCUC();

namespace accounts {

// Declarant 7: "\D2_2019\007", ".\MEMORIAS\MEM19007.TXT", ".\CERTIFIC\CER19007.TXT".
std::string deposit_folder(int n);
std::string notes_file(int n);
std::string certificate_file(int n);

}  // namespace accounts

}  // namespace tlv
