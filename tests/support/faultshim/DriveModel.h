#pragma once

// The CD-ROM drives the fault shim models (its drive= rule), in one table,
// and what each read costs on them: the shim sleeps for it, and a benchmark
// computes its floor from the same figures and functions.
//
// A place on a disc is a byte offset from its centre outwards, where a CD's
// first bytes are written: a disc image's offset in its file, or for a disc
// in a folder the file's place in the disc's layout (FaultShim.cpp) plus the
// offset in the file.
//
// Throughput by place. A CAV drive turns at one speed, so it reads faster
// the further out its head is: `outer` bytes a second at the outer edge,
// `inner` at the centre (cd52: half as fast). The track is a spiral of even
// density, so the radius goes as the square root of the bytes before it:
// r(p) = sqrt(k^2 + (1 - k^2) p / C), k = inner / outer, C a full disc's
// bytes; past C (a disc larger than a CD) the edge's speed holds. A CLV drive
// (cd8) reads at one speed everywhere (inner == outer).
//
// Moving the head to the next read's place (MoveHead):
//   - nothing when the read starts where the last one ended;
//   - a forward skip of at most readAheadBytes is read through at the
//     throughput there, as the drive reads on into its buffer: not a seek;
//   - anything else (backwards, farther forwards) is a seek,
//     seekShortMs + (seekFullMs - seekShortMs) * distance / C, the distance
//     capped at C; a jump to another disc on the same drive is a full seek.
// The first read of a drive at rest, or after it idled for idleMs or more,
// first waits spinUpMs.
//
// Plain C++ without exceptions or allocation: the shim includes it too.

#include <math.h>
#include <string.h>

namespace drive_model {

constexpr long long kSectorBytes = 2048;
// A full disc: 80 minutes of 75 sectors a second.
constexpr long long kDiscBytes = 360000 * kSectorBytes;
// A single-speed drive reads 75 sectors a second.
constexpr double kSingleSpeed = 75.0 * kSectorBytes;

struct Drive {
    const char* name;
    double outerBytesPerSecond;
    double innerBytesPerSecond;
    double seekShortMs;
    double seekFullMs;
    long long readAheadBytes;
    double spinUpMs;
    double idleMs;
};

// clang-format off
inline constexpr Drive kDrives[] = {
    // name    outer edge           centre               seek short, full  read-ahead   spin-up  after idle
    {"cd52",   52 * kSingleSpeed,   26 * kSingleSpeed,   80.0, 120.0,      256 * 1024,  2000.0,  30000.0},
    {"cd8",     8 * kSingleSpeed,    8 * kSingleSpeed,  150.0, 250.0,      128 * 1024,  1000.0,  30000.0},
};
// clang-format on

inline const Drive* DriveNamed(const char* name)
{
    for (const Drive& drive : kDrives)
        if (strcmp(drive.name, name) == 0)
            return &drive;
    return nullptr;
}

// The radius at `place`, the outer edge's being 1.
inline double Radius(const Drive& drive, double place)
{
    const double k = drive.innerBytesPerSecond / drive.outerBytesPerSecond;
    const double fraction = place <= 0 ? 0.0 : place >= kDiscBytes ? 1.0 : place / kDiscBytes;
    return sqrt(k * k + (1 - k * k) * fraction);
}

inline double BytesPerSecondAt(const Drive& drive, long long place)
{
    return drive.outerBytesPerSecond * Radius(drive, static_cast<double>(place));
}

// Milliseconds to read `bytes` from `place` on: the integral of 1 / throughput.
inline double ReadMs(const Drive& drive, long long place, long long bytes)
{
    if (bytes <= 0)
        return 0;
    const double disc = static_cast<double>(kDiscBytes);
    const double from = place < 0 ? 0.0 : static_cast<double>(place);
    const double to = from + static_cast<double>(bytes);
    const double outer = drive.outerBytesPerSecond;
    const double k = drive.innerBytesPerSecond / outer;
    double seconds = 0;
    if (from < disc) {
        const double end = to < disc ? to : disc;
        if (k >= 1)
            seconds += (end - from) / outer;
        else
            seconds += 2 * disc / ((1 - k * k) * outer) * (Radius(drive, end) - Radius(drive, from));
    }
    if (to > disc)
        seconds += (to - (from > disc ? from : disc)) / outer;
    return seconds * 1000;
}

inline double SeekMs(const Drive& drive, long long distance)
{
    const double fraction = distance >= kDiscBytes ? 1.0 : static_cast<double>(distance) / kDiscBytes;
    return drive.seekShortMs + (drive.seekFullMs - drive.seekShortMs) * fraction;
}

struct Move {
    double ms = 0;
    bool seek = false;
    long long readThrough = 0;  // bytes passed over, read into the buffer
};

inline Move MoveHead(const Drive& drive, long long from, long long to)
{
    if (to == from)
        return {};
    if (to > from && to - from <= drive.readAheadBytes)
        return {ReadMs(drive, from, to - from), false, to - from};
    return {SeekMs(drive, to > from ? to - from : from - to), true, 0};
}

inline long long SectorStart(long long place)
{
    return place / kSectorBytes * kSectorBytes;
}

inline long long SectorEnd(long long place)
{
    return (place + kSectorBytes - 1) / kSectorBytes * kSectorBytes;
}

}  // namespace drive_model
