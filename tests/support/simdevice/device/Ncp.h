#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "Bytes.h"
#include "Link.h"
#include "Services.h"

namespace simdevice {

// The handheld's side of NCP, the channels over the link. Once the link is
// made it tells the desktop its NCP version and connects to the desktop's
// LINK server; the desktop then connects to the device's servers by name,
// one channel each. Control messages travel on channel 0: the destination
// (0), the sender's channel, the message type and its data; a data message
// is the destination channel, the sender's channel, 1 for a message's last
// piece or 2 for one that continues, and at most 250 bytes of the message.
class Ncp {
public:
    using ServiceFactory = std::function<std::unique_ptr<Service>(const std::string& name)>;

    Ncp(Link& link, bool epoc, ServiceFactory factory, std::function<void(bool up)> onState);

    void LinkUp();
    void Restart();
    void Receive(const Bytes& message);

private:
    struct Channel {
        bool used = false;
        int remote = 0;
        std::unique_ptr<Service> service;
        Bytes partial;
    };

    void Control(int from, uint8_t type, const Bytes& data);
    void SendData(int local, const Bytes& message);
    int FreeChannel() const;

    static constexpr int kOwnLinkChannel = 1;

    Link& link_;
    bool epoc_;
    ServiceFactory factory_;
    std::function<void(bool)> onState_;
    std::array<Channel, 256> channels_;
};

}  // namespace simdevice
