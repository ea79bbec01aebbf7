#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "Bytes.h"

namespace simdevice {

// The serial link's frames: SYN DLE STX, the payload with every DLE doubled
// (and, on an EPOC link, every ETX sent as DLE EOT), DLE ETX, then the
// CRC-16 (polynomial 0x1021, starting from 0, high byte first) of the
// payload as it was before escaping (the same CRC as an installer's).
uint16_t FrameCrc(const uint8_t* data, size_t size);
Bytes EncodeFrame(const Bytes& payload, bool escapeEtx);

// Finds frames in the bytes as they come, across reads. Bytes before a
// frame's start and frames with a bad checksum are dropped, as a line's
// noise would be; a frame longer than any the link sends starts the hunt
// for the next one afresh, and a frame's start inside another (whose tail
// was lost) begins the new one.
class FrameDecoder {
public:
    using FrameHandler = std::function<void(const Bytes&)>;
    explicit FrameDecoder(FrameHandler onFrame) : onFrame_(std::move(onFrame)) {}

    void Feed(const uint8_t* data, size_t size);
    void Reset();
    unsigned BadFrames() const { return badFrames_; }

private:
    enum class State { Syn, Dle, Stx, Data, Escape, CrcHigh, CrcLow };
    static constexpr size_t kMaxPayload = 2048;

    FrameHandler onFrame_;
    State state_ = State::Syn;
    Bytes payload_;
    uint16_t crc_ = 0;
    unsigned badFrames_ = 0;
};

}  // namespace simdevice
