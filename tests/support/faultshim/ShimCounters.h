#pragma once

// What the fault shim counted for one path pattern (a rule's GLOB), for the
// tests and benchmarks: in the process itself through the shim's exported
// functions (found with dlsym, so that a program without the shim still
// links), or from other processes through the file DISCSHELL_FAULTS_COUNTERS
// names, which each process under the shim appends its lines to as it exits.
//
// A line of that file: PID TAB counters TAB GLOB, the counters as
// "reads=N bytes=N disc_bytes=N read_through=N seeks=N spin_ups=N charged_ns=N".

#ifdef __cplusplus
extern "C" {
#endif

struct discshell_faultshim_counters {
    long long reads;         // reads of the pattern's files that succeeded (an end-of-file read included)
    long long bytes;         // the bytes they gave
    long long disc_bytes;    // a drive's: bytes read off the disc (whole sectors not read before)
    long long read_through;  // a drive's: bytes of short forward skips read through
    long long seeks;         // a drive's: seeks
    long long spin_ups;      // a drive's: spin-ups
    long long charged_ns;    // a drive's: the time charged, in the drive's own figures (not scaled)
};

#ifdef __cplusplus
}

#include <dlfcn.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace faultshim {

using Counters = discshell_faultshim_counters;

// Fills `out` with the counters of the first rule on `glob`: 1, or 0 when no
// rule has that pattern. The shim's own signature.
using CountersFn = int (*)(const char* glob, Counters* out);
// Counters to zero, every drive at its start (head at the centre, at rest
// unless its rule says `spinning`), every page-cache model emptied.
using ResetFn = void (*)();
// The drives' clocks run on `ms` as if no read came meanwhile.
using IdleFn = void (*)(long long ms);
// A file's place on its drive's disc: its first byte's; -1 when no drive
// rule names it.
using PlaceFn = long long (*)(const char* path);

template <typename Fn>
Fn ShimFunction(const char* name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, name));
}

inline bool CountersOf(const std::string& glob, Counters& out)
{
    out = Counters{};
    const auto counters = ShimFunction<CountersFn>("discshell_faultshim_counters");
    return counters && counters(glob.c_str(), &out) == 1;
}

// The sum over every line of `file` on `glob`, from every process that wrote
// one (0 such lines: all zero); `processes`, when given, gets their number.
inline Counters CountersInFile(const std::string& file, const std::string& glob, int* processes = nullptr)
{
    Counters sum{};
    int lines = 0;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const auto first = line.find('\t');
        const auto second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (second == std::string::npos || line.substr(second + 1) != glob)
            continue;
        ++lines;
        std::istringstream fields(line.substr(first + 1, second - first - 1));
        std::string field;
        while (fields >> field) {
            const auto equals = field.find('=');
            if (equals == std::string::npos)
                continue;
            const std::string key = field.substr(0, equals);
            const long long value = std::stoll(field.substr(equals + 1));
            long long* target = key == "reads"          ? &sum.reads
                                : key == "bytes"        ? &sum.bytes
                                : key == "disc_bytes"   ? &sum.disc_bytes
                                : key == "read_through" ? &sum.read_through
                                : key == "seeks"        ? &sum.seeks
                                : key == "spin_ups"     ? &sum.spin_ups
                                : key == "charged_ns"   ? &sum.charged_ns
                                                        : nullptr;
            if (target)
                *target += value;
        }
    }
    if (processes)
        *processes = lines;
    return sum;
}

}  // namespace faultshim

#endif
