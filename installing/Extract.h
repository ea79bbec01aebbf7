#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace disc {
class DiscRoot;
}  // namespace disc

// `--extract ROOT PROGRAM-OR-INSTALLER DIR [--language LOCALE]`: a program
// of the disc unpacked into a folder as the handheld would lay it out
// (installing/FolderUnpack.h), without a window.
namespace installing {

inline constexpr int kExtracted = 0;
inline constexpr int kNotExtracted = 1;  // refused or failed; nothing of it left in DIR
inline constexpr int kExtractUsage = 2;  // a language no handheld knows

struct ExtractRequest {
    // A disc path when it starts with '\' or '/' ("\Coll\faxrelay.sis", an
    // old program's folder "\Coll\Old\0042\"), else a program's name as a
    // list gives it. UTF-8, as typed.
    std::string program;
    std::filesystem::path dir;
    // --language: the installer's language for this locale ("ru", "en_GB"),
    // refused when the installer has none of its languages.
    std::optional<std::string> locale;
    // The desktop's locale: taken when the installer has its language,
    // else the installer's first language is.
    std::optional<std::string> userLocale;
    // What "!:" stands for (EPOC), or a SIBO program's drive; 0 for the default.
    char drive = 0;
    bool replaceDifferent = false;
    std::string programName = "discshell";  // the messages' prefix
};

// Where a program's files are on the disc: a file (EPOC installer, SIBO
// program) or old programs' folders; `error` when none can be found.
struct ProgramOnDisc {
    std::optional<std::string> file;  // disc path, Windows-1251
    std::vector<std::string> folders;
    std::string error;               // UTF-8
    std::vector<std::string> notes;  // UTF-8: the name on other lists too
};

// A disc path as typed, or the first program of that name in the walk over
// every list (catalogue/DiscWalk: the tree's order, then each list's own),
// as Install opens it there: its installer (for a SIBO/Series3 list tried
// in \Coll\Series3\ first), or each folder the old-software index gives for
// an Old Soft list. The name is matched as its Windows-1251 bytes, exactly.
// The same name on later lists is noted where it opens another file.
ProgramOnDisc FindProgram(const disc::DiscRoot& disc, const std::string& program);

// Finds, reads, plans and unpacks; says what it wrote on `out` (one line a
// file) and why it wrote nothing on `err`. Returns kExtracted,
// kNotExtracted or kExtractUsage.
int RunExtract(const disc::DiscRoot& disc, const ExtractRequest& request, std::ostream& out, std::ostream& err);

}  // namespace installing
