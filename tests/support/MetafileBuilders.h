#pragma once

// Small .wmf and .emf files built record by record for the metafile tests.

#include <cstdint>
#include <string>
#include <vector>

#include "PictureTestFiles.h"

namespace picture_tests {

// A Windows metafile: optional placeable header, the 18-byte header, records, end record.
struct WmfBuilder {
    std::vector<uint8_t> records;

    // Parameters are 16-bit words, in the order the record stores them.
    WmfBuilder& Add(uint16_t function, const std::vector<int32_t>& words)
    {
        Put32(records, static_cast<uint32_t>(3 + words.size()));
        Put16(records, function);
        for (int32_t w : words)
            Put16(records, static_cast<uint32_t>(w) & 0xFFFF);
        return *this;
    }
    // A record whose parameters are raw bytes (padded to whole words).
    WmfBuilder& AddBytes(uint16_t function, std::vector<uint8_t> bytes)
    {
        if (bytes.size() % 2)
            bytes.push_back(0);
        Put32(records, static_cast<uint32_t>(3 + bytes.size() / 2));
        Put16(records, function);
        records.insert(records.end(), bytes.begin(), bytes.end());
        return *this;
    }

    std::vector<uint8_t> File() const
    {
        std::vector<uint8_t> out;
        Put16(out, 1);      // in memory
        Put16(out, 9);      // header words
        Put16(out, 0x300);  // version
        Put32(out, static_cast<uint32_t>((18 + records.size() + 6) / 2));
        Put16(out, 16);  // objects
        Put32(out, 0);   // largest record
        Put16(out, 0);
        out.insert(out.end(), records.begin(), records.end());
        Put32(out, 3);  // end of file
        Put16(out, 0);
        return out;
    }

    std::vector<uint8_t> PlaceableFile(int16_t left, int16_t top, int16_t right, int16_t bottom, uint16_t inch) const
    {
        std::vector<uint8_t> out;
        Put32(out, 0x9AC6CDD7);
        Put16(out, 0);
        for (int16_t v : {left, top, right, bottom})
            Put16(out, static_cast<uint16_t>(v));
        Put16(out, inch);
        Put32(out, 0);
        uint16_t sum = 0;
        for (size_t i = 0; i < 20; i += 2)
            sum ^= static_cast<uint16_t>(out[i] | out[i + 1] << 8);
        Put16(out, sum);
        const std::vector<uint8_t> body = File();
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }
};

// An enhanced metafile: header on a device of 4 pixels to the millimetre, records, end record.
struct EmfBuilder {
    int32_t frame[4] = {0, 0, 2540, 2540};  // hundredths of a millimetre
    std::vector<uint8_t> records;

    EmfBuilder& Add(uint32_t type, const std::vector<uint32_t>& dwords)
    {
        Put32(records, type);
        Put32(records, static_cast<uint32_t>(8 + 4 * dwords.size()));
        for (uint32_t d : dwords)
            Put32(records, d);
        return *this;
    }

    std::vector<uint8_t> File() const
    {
        std::vector<uint8_t> out;
        Put32(out, 1);
        Put32(out, 88);
        for (int i = 0; i < 4; ++i)
            Put32(out, 0);  // bounds
        for (int32_t v : frame)
            Put32(out, static_cast<uint32_t>(v));
        Put32(out, 0x464D4520);  // " EMF"
        Put32(out, 0x10000);
        Put32(out, 0);  // total size, set below
        Put32(out, 0);  // records
        Put16(out, 1);  // handles
        Put16(out, 0);
        Put32(out, 0);  // description
        Put32(out, 0);
        Put32(out, 0);     // palette
        Put32(out, 1000);  // device pixels
        Put32(out, 1000);
        Put32(out, 250);  // device millimetres
        Put32(out, 250);
        out.insert(out.end(), records.begin(), records.end());
        for (uint32_t v : {14u, 20u, 0u, 16u, 20u})
            Put32(out, v);  // end of file
        const uint32_t total = static_cast<uint32_t>(out.size());
        for (int i = 0; i < 4; ++i)
            out[48 + i] = static_cast<uint8_t>(total >> (8 * i));
        return out;
    }
};

inline void PutAt32(std::vector<uint8_t>& bytes, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace picture_tests
