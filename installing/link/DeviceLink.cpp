#include "installing/link/DeviceLink.h"

#include <algorithm>
#include <functional>

#include "installing/link/DeviceTexts.h"
#include "installing/link/FileService.h"

namespace installing::link {

namespace {

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds Left(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return std::max(left, std::chrono::milliseconds(1));
}

std::unique_ptr<FileService> FilesFor(DeviceKind kind, NcpdSocket& socket, std::chrono::milliseconds timeout)
{
    return kind == DeviceKind::Epoc ? MakeEpocFiles(socket, timeout) : MakeSiboFiles(socket, timeout);
}

// A connection to ncpd with the device's service `name` opened on it.
LinkStatus Connected(const NcpdAddress& address, const std::string& name, Clock::time_point deadline,
                     NcpdSocket& socket, DeviceKind& kind)
{
    LinkStatus status = socket.Connect(address, Left(deadline));
    if (status.ok())
        status = AskDeviceKind(socket, Left(deadline), kind);
    if (status.ok())
        status = OpenService(socket, name, Left(deadline));
    return status;
}

// ncpd 1.0.13 hands each answer of a SIBO machine to the connection it sent
// to last, whatever channel the answer names, and notes that connection
// only once the request has gone to the link (its ncp::send and ncp::poll):
// an answer quick enough goes to the connection before, and is lost to this
// one. A connection that has had an answer gets the next ones, as long as
// no other sends between. So on SIBO the link keeps to one connection at a
// time, and begins each with a request that may be asked again: within a
// short time, on a connection made anew when its answer went astray.
constexpr int kFirstAnswerTries = 3;
constexpr std::chrono::milliseconds kFirstAnswerTime{3000};

using FirstRequest = std::function<LinkStatus(NcpdSocket&, std::chrono::milliseconds)>;

LinkStatus Answered(const NcpdAddress& address, const std::string& name, Clock::time_point deadline, NcpdSocket& socket,
                    DeviceKind& kind, const FirstRequest& first)
{
    LinkStatus status;
    for (int attempt = 0; attempt < kFirstAnswerTries; ++attempt) {
        status = Connected(address, name, deadline, socket, kind);
        if (!status.ok())
            return status;
        const bool sibo = kind == DeviceKind::Sibo;
        const bool last = attempt + 1 == kFirstAnswerTries;
        status = first(socket, sibo && !last ? std::min(kFirstAnswerTime, Left(deadline) / 2) : Left(deadline));
        if (!sibo || status.failure != Failure::TimedOut || Clock::now() >= deadline)
            return status;
    }
    return status;
}

LinkStatus Pinged(NcpdSocket& socket, DeviceKind kind, std::chrono::milliseconds within)
{
    return FilesFor(kind, socket, within)->Ping(within);
}

}  // namespace

LinkOptions DefaultLinkOptions()
{
    LinkOptions options;
    options.address = NcpdAddressFromEnvironment().address;
    return options;
}

DeviceLink::DeviceLink(const LinkOptions& options, DeviceKind kind, NcpdSocket files)
    : options_(options), kind_(kind), filesSocket_(std::move(files))
{
    files_ = FilesFor(kind_, filesSocket_, options_.requestTimeout);
}

DeviceLink::~DeviceLink() = default;

LinkStatus DeviceLink::Open(const LinkOptions& options, std::unique_ptr<DeviceLink>& link)
{
    link.reset();
    const Clock::time_point deadline = Clock::now() + options.connectTimeout + options.requestTimeout;
    NcpdSocket socket;
    DeviceKind kind = DeviceKind::Epoc;
    LinkStatus status = socket.Connect(options.address, Left(deadline));
    if (status.ok())
        status = AskDeviceKind(socket, Left(deadline), kind);
    if (!status.ok())
        return status;
    if (kind == DeviceKind::Epoc) {
        status = OpenService(socket, "SYS$RFSV", Left(deadline));
        if (status.ok())
            link.reset(new DeviceLink(options, kind, std::move(socket)));
        return status;
    }
    // SIBO: the machine asked first on a connection of its own, closed
    // before the file service's opens (one connection at a time).
    socket.Close();
    MachineInfo machine;
    NcpdSocket commands;
    status = Answered(options.address, "SYS$RPCS", deadline, commands, kind,
                      [&](NcpdSocket& s, std::chrono::milliseconds within) {
                          return AskMachine(s, DeviceKind::Sibo, within, machine);
                      });
    if (status.failure == Failure::Device) {
        machine = MachineInfo();  // a machine that does not tell its type
        machine.kind = DeviceKind::Sibo;
    } else if (!status.ok()) {
        return status;
    }
    commands.Close();
    status = Answered(options.address, "SYS$RFSV", deadline, socket, kind,
                      [&](NcpdSocket& s, std::chrono::milliseconds within) { return Pinged(s, kind, within); });
    if (!status.ok())
        return status;
    link.reset(new DeviceLink(options, kind, std::move(socket)));
    link->machine_ = machine;
    return status;
}

bool DeviceLink::Lost() const
{
    return !filesSocket_.IsOpen();
}

LinkStatus DeviceLink::Machine(MachineInfo& info)
{
    if (machine_) {
        info = *machine_;
        return Ok();
    }
    if (!commandsSocket_.IsOpen()) {
        DeviceKind kind = kind_;
        // ncpd registers this service's name with the device before it connects.
        const LinkStatus status =
            Connected(options_.address, "SYS$RPCS", Clock::now() + options_.connectTimeout + options_.requestTimeout,
                      commandsSocket_, kind);
        if (!status.ok())
            return status;
    }
    return AskMachine(commandsSocket_, kind_, options_.requestTimeout, info);
}

LinkStatus DeviceLink::Drives(std::vector<DriveInfo>& drives)
{
    drives.clear();
    std::vector<char> letters;
    LinkStatus status = files_->DriveLetters(letters);
    if (!status.ok())
        return status;
    for (const char letter : letters) {
        DriveInfo info;
        status = files_->DriveDetails(letter, info);
        if (status.error == DeviceError::NotReady) {
            // A slot without its card: listed, but nothing can go there.
            info = DriveInfo();
            info.letter = letter;
            info.media = Media::NotPresent;
        } else if (!status.ok()) {
            return status;
        }
        drives.push_back(info);
    }
    return Ok();
}

LinkStatus DeviceLink::Drive(char letter, DriveInfo& info)
{
    return files_->DriveDetails(letter, info);
}

LinkStatus DeviceLink::MakeFolder(const std::string& path)
{
    return files_->MakeFolder(path);
}

LinkStatus DeviceLink::WriteFile(const std::string& path, const uint8_t* data, uint64_t size, WriteMode mode,
                                 const std::function<void(uint64_t)>& progress, const std::atomic<bool>* cancel)
{
    uint32_t handle = 0;
    LinkStatus status =
        files_->Open(path, mode == WriteMode::CreateNew ? OpenFor::Creating : OpenFor::Replacing, handle);
    if (!status.ok())
        return status;
    uint64_t done = 0;
    while (done < size) {
        if (cancel && cancel->load()) {
            status = LinkFailure(Failure::Cancelled,
                                 "writing " + Shown(path) + " cancelled after " + std::to_string(done) + " bytes");
            break;
        }
        const std::size_t piece = static_cast<std::size_t>(std::min<uint64_t>(files_->PieceSize(), size - done));
        status = files_->Write(handle, data + done, piece);
        if (!status.ok()) {
            status.log = Shown(path) + ", at byte " + std::to_string(done) + ": " + status.log;
            break;
        }
        done += piece;
        if (progress)
            progress(done);
    }
    if (status.LinkLost())
        return status;
    const LinkStatus closed = files_->Close(handle);
    return status.ok() ? closed : status;
}

LinkStatus DeviceLink::ReadFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    uint32_t handle = 0;
    LinkStatus status = files_->Open(path, OpenFor::Reading, handle);
    if (!status.ok())
        return status;
    while (bytes.size() < limit) {
        std::vector<uint8_t> piece;
        status = files_->Read(
            handle, static_cast<std::size_t>(std::min<uint64_t>(files_->PieceSize(), limit - bytes.size())), piece);
        if (!status.ok() || piece.empty())
            break;
        bytes.insert(bytes.end(), piece.begin(), piece.end());
    }
    if (status.LinkLost())
        return status;
    const LinkStatus closed = files_->Close(handle);
    return status.ok() ? closed : status;
}

LinkStatus DeviceLink::Delete(const std::string& path)
{
    return files_->Delete(path);
}

LinkStatus DeviceLink::RemoveFolder(const std::string& path)
{
    return files_->RemoveFolder(path);
}

LinkStatus DeviceLink::Entry(const std::string& path, DeviceEntry& entry)
{
    return files_->Entry(path, entry);
}

LinkStatus DeviceLink::List(const std::string& folder, std::vector<DeviceEntry>& entries)
{
    return files_->List(folder, entries);
}

LinkStatus DeviceLink::Rename(const std::string& from, const std::string& to, bool replace)
{
    return files_->Rename(from, to, replace);
}

ProbeResult Probe(const LinkOptions& options, std::chrono::milliseconds bound)
{
    ProbeResult result;
    const Clock::time_point deadline = Clock::now() + bound;
    NcpdSocket socket;
    DeviceKind kind = DeviceKind::Epoc;
    // ncpd answers for a device it lost a moment ago until it notices: ask the device itself.
    const LinkStatus status =
        Answered(options.address, "SYS$RFSV", deadline, socket, kind,
                 [&](NcpdSocket& s, std::chrono::milliseconds within) { return Pinged(s, kind, within); });
    result.log = status.ok() ? "a device answers at " + options.address.Text() : status.log;
    switch (status.failure) {
    case Failure::None:
        result.answer = kind == DeviceKind::Epoc ? ProbeAnswer::Epoc : ProbeAnswer::Sibo;
        result.line = DeviceAnswersLine(kind, "");
        break;
    case Failure::NoNcpd:
        result.answer = ProbeAnswer::NoNcpd;
        result.line = StartNcpdLine();
        break;
    case Failure::NotNcpd:
        result.answer = ProbeAnswer::NotNcpd;
        result.line = NotNcpdLine(options.address.Text());
        break;
    default:
        // No device, one that went away, or that does not answer in time.
        result.answer = ProbeAnswer::NoDevice;
        result.line = ConnectDeviceLine();
        break;
    }
    return result;
}

}  // namespace installing::link
