#pragma once

#include <string>

// Windows-1251 bytes to UTF-8, for showing disc text and naming host files.
std::string Cp1251ToUtf8(const std::string& bytes);

// UTF-8 to Windows-1251; characters outside the code page become '?'.
std::string Utf8ToCp1251(const std::string& utf8);
