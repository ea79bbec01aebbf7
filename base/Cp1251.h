#pragma once

#include <string>

namespace base {

// Windows-1251 bytes to UTF-8, for showing disc text and naming host files.
std::string Cp1251ToUtf8(const std::string& bytes);

// The code point one Windows-1251 byte stands for.
char32_t Cp1251CodePoint(unsigned char byte);

// The byte of a code point that Cp1251CodePoint gives; '?' for any other.
char Cp1251ByteOf(char32_t codePoint);

// UTF-8 to Windows-1251; characters outside the code page become '?'.
std::string Utf8ToCp1251(const std::string& utf8);

// True when a UTF-8 name can be written in Windows-1251 and back unchanged:
// a host name the disc's text can name.
bool Cp1251CanSpell(const std::string& utf8);

// True for disc text the shell can show as Windows-1251: no control bytes
// but tab, no byte the code page leaves unassigned, and not UTF-8 (a name
// saved in UTF-8 shows as a jumble of Cyrillic letters). Plain ASCII is both.
bool IsWindows1251Text(const std::string& bytes);

// The lower-case form of one Windows-1251 byte (Latin and Cyrillic letters);
// every other byte is returned unchanged.
char Cp1251ToLower(char byte);

// True when two Windows-1251 strings differ at most in letter case.
bool Cp1251EqualIgnoringCase(const std::string& a, const std::string& b);

}  // namespace base
