#include "Frames.h"

namespace simdevice {

namespace {

constexpr uint8_t kSyn = 0x16;
constexpr uint8_t kDle = 0x10;
constexpr uint8_t kStx = 0x02;
constexpr uint8_t kEtx = 0x03;
constexpr uint8_t kEot = 0x04;

}  // namespace

uint16_t FrameCrc(const uint8_t* data, size_t size)
{
    return installer_files::Crc(data, size);
}

Bytes EncodeFrame(const Bytes& payload, bool escapeEtx)
{
    Bytes out = {kSyn, kDle, kStx};
    out.reserve(payload.size() + payload.size() / 8 + 8);
    for (uint8_t c : payload) {
        if (c == kDle) {
            out.push_back(kDle);
            out.push_back(kDle);
        } else if (c == kEtx && escapeEtx) {
            out.push_back(kDle);
            out.push_back(kEot);
        } else {
            out.push_back(c);
        }
    }
    const uint16_t crc = FrameCrc(payload.data(), payload.size());
    out.push_back(kDle);
    out.push_back(kEtx);
    out.push_back(static_cast<uint8_t>(crc >> 8));
    out.push_back(static_cast<uint8_t>(crc));
    return out;
}

void FrameDecoder::Reset()
{
    state_ = State::Syn;
    payload_.clear();
}

void FrameDecoder::Feed(const uint8_t* data, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        const uint8_t c = data[i];
        switch (state_) {
        case State::Syn: state_ = c == kSyn ? State::Dle : State::Syn; break;
        case State::Dle: state_ = c == kDle ? State::Stx : (c == kSyn ? State::Dle : State::Syn); break;
        case State::Stx:
            if (c == kStx) {
                payload_.clear();
                state_ = State::Data;
            } else {
                state_ = c == kSyn ? State::Dle : State::Syn;
            }
            break;
        case State::Data:
            if (c == kDle)
                state_ = State::Escape;
            else
                payload_.push_back(c);
            break;
        case State::Escape:
            if (c == kEtx) {
                state_ = State::CrcHigh;
            } else if (c == kStx) {
                // DLE STX never occurs inside a frame: this one lost its
                // tail (bytes dropped on the way), and a new one starts.
                ++badFrames_;
                payload_.clear();
                state_ = State::Data;
            } else {
                payload_.push_back(c == kEot ? kEtx : c);
                state_ = State::Data;
            }
            break;
        case State::CrcHigh:
            crc_ = static_cast<uint16_t>(c << 8);
            state_ = State::CrcLow;
            break;
        case State::CrcLow:
            crc_ |= c;
            state_ = State::Syn;
            if (crc_ == FrameCrc(payload_.data(), payload_.size()))
                onFrame_(payload_);
            else
                ++badFrames_;
            payload_.clear();
            break;
        }
        if (payload_.size() > kMaxPayload) {
            ++badFrames_;
            Reset();
        }
    }
}

}  // namespace simdevice
