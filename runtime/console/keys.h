// Key codes delivered by the keyboard.
//
// Plain characters arrive as their code page 850 byte (1-255; "ñ" is 164).
// Control characters typed on the keyboard arrive as their own code, so
// Ctrl-C (3), Ctrl-S (19) and Ctrl-V (22) are the same codes as PgDn, Left
// arrow and Ins: this is intended, as on the original keyboard. 0 means
// "no key" (a timed wait that ran out).
#pragma once

namespace tlv::key {

inline constexpr int kNone = 0;
inline constexpr int kHome = 1;
inline constexpr int kCtrlRight = 2;
inline constexpr int kPgDn = 3;
inline constexpr int kRight = 4;
inline constexpr int kUp = 5;
inline constexpr int kEnd = 6;
inline constexpr int kDel = 7;
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kCtrlQ = 17;
inline constexpr int kPgUp = 18;
inline constexpr int kLeft = 19;
inline constexpr int kCtrlT = 20;
inline constexpr int kCtrlU = 21;
inline constexpr int kIns = 22;
inline constexpr int kCtrlW = 23;
inline constexpr int kDown = 24;
inline constexpr int kCtrlY = 25;
inline constexpr int kCtrlLeft = 26;
inline constexpr int kEsc = 27;
inline constexpr int kShiftTab = 271;

}  // namespace tlv::key
