#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "disc/DiscFiles.h"
#include "installers/ProgramDetails.h"
#include "installers/ProgramFacts.h"

// An installer's facts read from its parts alone (Reading::Card, Reading::Names).
namespace installers {

namespace {

using namespace facts;

// A file's bytes of which only some parts were read: the rest reads as
// zeros, which nothing is asked of. Allocated untouched, so a large file
// costs only the pages written.
class SparseBytes {
public:
    explicit SparseBytes(uint64_t size)
        : size_(static_cast<size_t>(size)), data_(static_cast<uint8_t*>(std::calloc(size_ > 0 ? size_ : 1, 1)))
    {
        if (!data_)
            throw std::bad_alloc();
    }
    void Put(uint64_t at, const std::vector<uint8_t>& bytes)
    {
        std::memcpy(data_.get() + at, bytes.data(), bytes.size());
    }
    base::ByteReader Reader() const { return base::ByteReader(data_.get(), size_); }

private:
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    size_t size_;
    std::unique_ptr<uint8_t, Free> data_;
};

// A part of the file that must be read for a partial reading; a part that
// cannot be read sends the reading to the whole file (PartMissing).
struct PartMissing {};

std::vector<uint8_t> ReadPart(const disc::DiscFile& file, uint64_t at, uint64_t length)
{
    std::vector<uint8_t> bytes;
    if (file.ReadRange(at, length, bytes) != disc::RangeOutcome::Read)
        throw PartMissing{};
    return bytes;
}

// One installed file's code from its first bytes and the field they point to.
FileCode CodeOfPart(const disc::DiscFile& file, const FileData& data)
{
    const std::vector<uint8_t> head = ReadPart(file, data.offset, std::min<uint64_t>(data.length, kCodeHeadBytes));
    const std::optional<uint64_t> at = CodeLooksAt(base::ByteReader(head));
    if (!at || *at >= data.length)
        return CodeOfFile(base::ByteReader(head));
    const uint64_t fieldBytes = std::min<uint64_t>(kCodeFieldBytes, data.length - *at);
    SparseBytes bytes(*at + fieldBytes);
    bytes.Put(0, std::vector<uint8_t>(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(std::min<uint64_t>(
                                                                       head.size(), *at + fieldBytes))));
    bytes.Put(*at, ReadPart(file, data.offset + *at, fieldBytes));
    return CodeOfFile(bytes.Reader());
}

bool InFile(const FileData& data, uint64_t size)
{
    return data.offset <= size && data.length <= size - data.offset;
}

// The card's reading of an installer whose records lie in `head`: the
// application information file and the code of each file, read in the
// order their data lies in the installer.
void ReadEpocParts(const disc::DiscFile& file, uint64_t size, const Installer& installer, ProgramDetails& details)
{
    AddRecords(installer, details);
    std::vector<size_t> order;
    for (size_t i = 0; i < installer.files.size(); ++i) {
        const FileRecord& record = installer.files[i];
        if ((record.Is(FileKind::File) || record.Is(FileKind::Run)) && !record.data.empty())
            order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return installer.files[a].data.front().offset < installer.files[b].data.front().offset;
    });
    for (size_t i : order) {
        const FileData& data = installer.files[i].data.front();
        if (!InFile(data, size)) {
            if (installer.aif == i)
                AddAifProblem(base::ReadPastEnd("application information file"), details);
            continue;
        }
        if (installer.aif != i) {
            details.code.Add(CodeOfPart(file, data));
            continue;
        }
        const std::vector<uint8_t> aif = ReadPart(file, data.offset, data.length);
        details.code.Add(CodeOfFile(base::ByteReader(aif)));
        try {
            AddIcon(ReadAif(base::ByteReader(aif, "application information file")), details);
        } catch (const base::ReadError& error) {
            AddAifProblem(error, details);
        }
    }
    details.machines = ReachOf(*details.release, details.code);
}

// An installer's head read, growing as far as its names (Reading::Names)
// or its records (Reading::Card) go; nothing once the whole file is in hand
// (`head` then holds it).
std::optional<Installer> InstallerFromHead(const disc::DiscFile& file, uint64_t size, Reading reading,
                                           std::vector<uint8_t>& head)
{
    for (;;) {
        if (head.size() >= size)
            return std::nullopt;
        try {
            if (reading == Reading::Names) {
                const uint64_t end = InstallerNamesEnd(base::ByteReader(head));
                // Names said to lie past the file's end are the reader's error to give.
                if (end > head.size() && end <= size) {
                    head = ReadPart(file, 0, end);
                    continue;
                }
                return ReadInstallerHead(base::ByteReader(head), size, InstallerHead::Names);
            }
            return ReadInstallerHead(base::ByteReader(head), size, InstallerHead::Records);
        } catch (const base::ReadPastEnd&) {
            if (reading == Reading::Names)
                throw;
            // Records beyond the head: four times as much, at most the file.
            head = ReadPart(file, 0, std::min<uint64_t>(size, head.size() * 4));
        }
    }
}

ProgramDetails ReadInstallerPart(const std::string& discPath, const disc::DiscFile& file, uint64_t size,
                                 Reading reading, std::vector<uint8_t>& head)
{
    ProgramDetails details;
    details.kind = ProgramKind::EpocInstaller;
    details.size = size;
    try {
        std::optional<Installer> installer = InstallerFromHead(file, size, reading, head);
        if (!installer)
            return ReadProgramDetails(head);
        if (reading == Reading::Names) {
            AddRecords(*installer, details);
            return details;
        }
        const bool carries = std::any_of(installer->files.begin(), installer->files.end(),
                                         [](const FileRecord& record) { return record.Is(FileKind::Installer); });
        if (installer->compressed || carries)
            return ReadProgramDetails(discPath, file);
        ReadEpocParts(file, size, *installer, details);
    } catch (const base::ReadError& error) {
        details = ProgramDetails{};
        details.kind = ProgramKind::EpocInstaller;
        details.size = size;
        details.error = error.what();
    }
    return details;
}

}  // namespace

ProgramDetails ReadProgramDetails(const std::string& discPath, const disc::DiscFile& file, Reading reading)
{
    if (reading == Reading::Whole)
        return ReadProgramDetails(discPath, file);
    try {
        std::vector<uint8_t> head;
        const disc::RangeOutcome outcome = file.ReadRange(0, kProgramHeadBytes, head);
        // The whole file in hand, or none to be had: as a whole read.
        if (outcome == disc::RangeOutcome::Ended)
            return ReadProgramDetails(head);
        const std::optional<uint64_t> size = file.Size();
        if (outcome != disc::RangeOutcome::Read || !size || !IsInstaller(base::ByteReader(head)))
            return ReadProgramDetails(discPath, file);
        return ReadInstallerPart(discPath, file, *size, reading, head);
    } catch (const PartMissing&) {
        return ReadProgramDetails(discPath, file);
    }
}

}  // namespace installers
