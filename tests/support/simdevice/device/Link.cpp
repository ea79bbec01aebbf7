#include "Link.h"

#include "Frames.h"

namespace simdevice {

namespace {

constexpr uint8_t kAck = 0x00;
constexpr uint8_t kDisconnect = 0x10;
constexpr uint8_t kRequest = 0x20;
constexpr uint8_t kData = 0x30;

// A frame's type and sequence number: one byte, or past 7 on EPOC two,
// the low three bits with 8 set in the first and the rest in the second.
Bytes SequenceHeader(uint8_t type, uint16_t seq)
{
    Bytes header;
    if (seq > 7) {
        Put8(header, type | (seq & 7) | 8);
        Put8(header, seq >> 3);
    } else {
        Put8(header, type | seq);
    }
    return header;
}

}  // namespace

Link::Link(Kind kind, Handlers handlers)
    : kind_(kind),
      handlers_(std::move(handlers)),
      mask_(kind == Kind::Epoc ? 0x7ff : 0x7),
      window_(kind == Kind::Epoc ? 8 : 1)
{
}

void Link::SendPayload(const Bytes& payload)
{
    if (handlers_.frame)
        handlers_.frame(true, payload);
    handlers_.write(EncodeFrame(payload, kind_ == Kind::Epoc));
}

void Link::SendAck(uint16_t seq)
{
    SendPayload(SequenceHeader(kAck, seq));
}

void Link::Restart()
{
    up_ = false;
    awaitingConfirmAck_ = false;
    rxSeq_ = 0;
    txSeq_ = 1;
    queue_.clear();
    outstanding_.clear();
    handlers_.restarted();
}

void Link::Drop()
{
    up_ = false;
    awaitingConfirmAck_ = false;
    queue_.clear();
    outstanding_.clear();
}

void Link::Receive(const Bytes& payload, Clock::time_point now)
{
    if (payload.empty())
        return;
    if (handlers_.frame)
        handlers_.frame(false, payload);
    const uint8_t type = payload[0] & 0xf0;
    uint16_t seq = payload[0] & 0x0f;
    size_t bodyAt = 1;
    if (seq & 8) {
        if (payload.size() < 2)
            return;
        seq = static_cast<uint16_t>((payload[1] << 3) | (seq & 7));
        bodyAt = 2;
    }
    switch (type) {
    case kRequest:
        if (seq > 3) {
            // The desktop's own link confirmation: acknowledged with 0.
            Restart();
            SendAck(0);
            up_ = true;
            handlers_.up();
        } else if (kind_ == Kind::Epoc) {
            // A link request: an EPOC machine confirms with a link
            // request of its own carrying a magic number, which the desktop
            // acknowledges with 0. However late that acknowledgement comes
            // it makes the link: the desktop, having taken the
            // confirmation, waits for the device and asks nothing again,
            // while one that missed it sends its request again.
            Restart();
            Bytes confirm;
            Put8(confirm, kRequest | 4);
            Put32(confirm, magic_++);
            SendPayload(confirm);
            awaitingConfirmAck_ = true;
        } else {
            // A SIBO machine takes the request for a plain one and
            // acknowledges it.
            Restart();
            SendAck(0);
            up_ = true;
            handlers_.up();
        }
        break;
    case kAck:
        if (awaitingConfirmAck_ && seq == 0) {
            awaitingConfirmAck_ = false;
            up_ = true;
            handlers_.up();
            break;
        }
        // Everything up to seq is answered.
        while (!outstanding_.empty() &&
               static_cast<uint16_t>((seq - outstanding_.front().seq) & mask_) < outstanding_.size())
            outstanding_.pop_front();
        Pump(now);
        break;
    case kData:
        if (!up_)
            break;
        if (seq == ((rxSeq_ + 1) & mask_)) {
            rxSeq_ = seq;
            SendAck(seq);
            handlers_.data(Bytes(payload.begin() + static_cast<std::ptrdiff_t>(bodyAt), payload.end()));
        } else {
            SendAck(rxSeq_);  // a repeat of one already taken
        }
        break;
    case kDisconnect: Restart(); break;
    default: break;
    }
}

void Link::Send(const Bytes& payload)
{
    queue_.push_back(payload);
    Pump(Clock::now());
}

void Link::Pump(Clock::time_point now)
{
    if (!up_)
        return;
    while (!queue_.empty() && outstanding_.size() < window_) {
        Bytes frame = SequenceHeader(kData, txSeq_);
        frame.insert(frame.end(), queue_.front().begin(), queue_.front().end());
        queue_.pop_front();
        outstanding_.push_back({txSeq_, frame, now});
        txSeq_ = static_cast<uint16_t>((txSeq_ + 1) & mask_);
        SendPayload(frame);
    }
}

void Link::Tick(Clock::time_point now)
{
    if (!outstanding_.empty() && now - outstanding_.front().sent >= retry_) {
        for (Outstanding& o : outstanding_) {
            o.sent = now;
            SendPayload(o.frame);
        }
    }
}

std::optional<Clock::time_point> Link::NextDeadline() const
{
    if (outstanding_.empty())
        return std::nullopt;
    return outstanding_.front().sent + retry_;
}

}  // namespace simdevice
