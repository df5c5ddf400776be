#pragma once

#include <string>
#include <string_view>

// The program's texts are Windows-1252; each display takes its own encoding.
std::string Utf8FromWindows1252(std::string_view text);
std::u16string Utf16FromWindows1252(std::string_view text);
std::string Utf8FromUtf16(std::u16string_view text);
