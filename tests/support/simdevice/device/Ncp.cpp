#include "Ncp.h"

namespace simdevice {

namespace {

enum ControlMessage : uint8_t {
    DataXoff = 1,
    DataXon = 2,
    ConnectToServer = 3,
    ConnectResponse = 4,
    ChannelClosed = 5,
    NcpInfo = 6,
    ChannelDisconnect = 7,
    NcpEnd = 8,
};

constexpr uint8_t kLastPiece = 1;
constexpr uint8_t kMorePieces = 2;
constexpr size_t kPiece = 250;

}  // namespace

Ncp::Ncp(Link& link, bool epoc, ServiceFactory factory, std::function<void(bool up)> onState)
    : link_(link), epoc_(epoc), factory_(std::move(factory)), onState_(std::move(onState))
{
}

void Ncp::Restart()
{
    for (Channel& c : channels_)
        c = Channel();
    onState_(false);
}

void Ncp::Control(int from, uint8_t type, const Bytes& data)
{
    Bytes m = {0, static_cast<uint8_t>(from), type};
    m.insert(m.end(), data.begin(), data.end());
    link_.Send(m);
}

void Ncp::LinkUp()
{
    Restart();
    // The NCP version (6 for EPOC, 3 for SIBO) and a word the desktop
    // ignores, then a connection to the desktop's LINK server.
    Bytes info;
    Put8(info, epoc_ ? 6 : 3);
    Put32(info, 0);
    Control(0, NcpInfo, info);
    channels_[kOwnLinkChannel].used = true;
    Bytes name;
    PutCString(name, "LINK.*");
    Control(kOwnLinkChannel, ConnectToServer, name);
}

int Ncp::FreeChannel() const
{
    const int last = epoc_ ? 255 : 7;
    for (int c = kOwnLinkChannel + 1; c <= last; ++c)
        if (!channels_[static_cast<size_t>(c)].used)
            return c;
    return 0;
}

void Ncp::SendData(int local, const Bytes& message)
{
    const Channel& c = channels_[static_cast<size_t>(local)];
    size_t at = 0;
    do {
        const size_t n = std::min(kPiece, message.size() - at);
        Bytes piece = {static_cast<uint8_t>(c.remote), static_cast<uint8_t>(local),
                       at + n < message.size() ? kMorePieces : kLastPiece};
        piece.insert(piece.end(), message.begin() + static_cast<std::ptrdiff_t>(at),
                     message.begin() + static_cast<std::ptrdiff_t>(at + n));
        link_.Send(piece);
        at += n;
    } while (at < message.size());
}

void Ncp::Receive(const Bytes& message)
{
    if (message.size() < 3)
        return;
    const int to = message[0];
    const int from = message[1];
    if (to == 0) {
        const uint8_t type = message[2];
        Reader in(message, 3);
        switch (type) {
        case ConnectToServer: {
            std::string name = in.CString();
            if (name.size() > 2 && name.compare(name.size() - 2, 2, ".*") == 0)
                name.resize(name.size() - 2);
            std::unique_ptr<Service> service = factory_(name);
            const int local = service ? FreeChannel() : 0;
            Bytes answer = {static_cast<uint8_t>(from), static_cast<uint8_t>(local ? 0 : 1)};
            if (local) {
                Channel& c = channels_[static_cast<size_t>(local)];
                c.used = true;
                c.remote = from;
                c.service = std::move(service);
            }
            Control(local, ConnectResponse, answer);
            break;
        }
        case ConnectResponse: {
            const int forChannel = in.U8();
            const uint8_t status = in.U8();
            if (forChannel == kOwnLinkChannel) {
                channels_[kOwnLinkChannel].remote = from;
                onState_(status == 0);
            }
            break;
        }
        case ChannelDisconnect: {
            const int local = in.U8();
            if (local > kOwnLinkChannel && local < 256)
                channels_[static_cast<size_t>(local)] = Channel();
            break;
        }
        case NcpEnd: Restart(); break;
        case NcpInfo:  // the desktop's answer to ours
        case DataXoff:
        case DataXon:
        case ChannelClosed:
        default: break;
        }
        return;
    }
    Channel& c = channels_[static_cast<size_t>(to)];
    if (!c.used || !c.service)
        return;
    const uint8_t piece = message[2];
    c.partial.insert(c.partial.end(), message.begin() + 3, message.end());
    if (piece != kLastPiece)
        return;
    const Bytes request = std::move(c.partial);
    c.partial.clear();
    std::optional<Bytes> answer = c.service->Handle(request);
    if (answer && channels_[static_cast<size_t>(to)].used)
        SendData(to, *answer);
}

}  // namespace simdevice
