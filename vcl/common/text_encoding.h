#pragma once

#include <string>
#include <string_view>

// The program's texts are Windows-1252; each display takes its own encoding.
std::string Utf8FromWindows1252(std::string_view text);
std::u16string Utf16FromWindows1252(std::string_view text);
std::string Utf8FromUtf16(std::u16string_view text);

// The text as valid UTF-8: every byte that does not begin a well-formed
// sequence (a stray continuation, a cut sequence, an overlong form, a
// surrogate, past U+10FFFF) becomes U+FFFD. What other processes are sent
// must be, whatever a file name or a text holds.
std::string ValidUtf8(std::string_view text);
