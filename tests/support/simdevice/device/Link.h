#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "Bytes.h"

namespace simdevice {

using Clock = std::chrono::steady_clock;

// The handheld's side of the link layer: answers the desktop's link
// request (an EPOC machine with a link confirmation of its own, a SIBO one
// with a plain acknowledgement), acknowledges each data frame that comes in
// order, and sends its own data frames numbered in turn, as many unanswered
// at once as the machine allows (EPOC 8, with sequence numbers beyond 7 in
// the two-byte form; SIBO 1), sending them again when no acknowledgement
// comes.
class Link {
public:
    enum class Kind { Epoc, Sibo };

    struct Handlers {
        std::function<void(const Bytes& frame)> write;  // an encoded frame, to the line
        std::function<void()> up;                       // the link is made (again)
        std::function<void()> restarted;                // the desktop started a new link
        std::function<void(const Bytes& payload)> data;
        std::function<void(bool sent, const Bytes& payload)> frame;  // each frame either way, if given
    };

    Link(Kind kind, Handlers handlers);

    void Receive(const Bytes& payload, Clock::time_point now);
    void Send(const Bytes& payload);
    void Tick(Clock::time_point now);
    std::optional<Clock::time_point> NextDeadline() const;
    bool Up() const { return up_; }
    // Forgets the link, as a machine switched off does.
    void Drop();
    void SetRetryInterval(std::chrono::milliseconds interval) { retry_ = interval; }

private:
    struct Outstanding {
        uint16_t seq;
        Bytes frame;
        Clock::time_point sent;
    };

    void Restart();
    void SendAck(uint16_t seq);
    void SendPayload(const Bytes& payload);
    void Pump(Clock::time_point now);

    Kind kind_;
    Handlers handlers_;
    bool up_ = false;
    bool awaitingConfirmAck_ = false;
    uint16_t mask_;
    size_t window_;
    uint16_t rxSeq_ = 0;
    uint16_t txSeq_ = 1;
    uint32_t magic_ = 0x5343414e;
    std::deque<Bytes> queue_;
    std::deque<Outstanding> outstanding_;
    std::chrono::milliseconds retry_{2000};
};

}  // namespace simdevice
