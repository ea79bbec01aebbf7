#pragma once

namespace base {
class ByteReader;
class ReadError;
}  // namespace base

// The parts of a program's facts that reading a whole installer and reading
// only its parts share (defined in installers/ProgramDetails.cpp, used by
// ProgramParts.cpp too).
namespace installers {

struct Aif;
struct Installer;
struct ProgramDetails;

namespace facts {

// An EPOC installer, by its third UID.
bool IsInstaller(const base::ByteReader& file);
// What an installer's records say: everything but its code, machines and icon.
void AddRecords(const Installer& installer, ProgramDetails& details);
// The card's icon from the application information file, and its damage.
void AddIcon(const Aif& aif, ProgramDetails& details);
void AddAifProblem(const base::ReadError& error, ProgramDetails& details);

}  // namespace facts

}  // namespace installers
