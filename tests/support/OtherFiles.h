#pragma once

// Files a disc for handhelds carries beside their programs, written byte by
// byte for the tests and the sample disc: a program for Windows, a PDF
// document. Small, valid, and the same bytes on every run.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/InstallerFiles.h"

namespace other_files {

using installer_files::Bytes;
using installer_files::Put16;
using installer_files::Put32;

// A Windows program that does nothing: a DOS header pointing at the PE
// header, one section of code that returns at once.
inline Bytes WindowsProgram()
{
    constexpr uint32_t kPeAt = 0x80;
    constexpr uint32_t kFileAlignment = 0x200;
    constexpr uint32_t kSectionAlignment = 0x1000;
    Bytes out;
    installer_files::Append(out, std::string("MZ"));
    out.resize(0x3C, 0);
    Put32(out, kPeAt);
    // The DOS stub's place: what DOS would run says nothing.
    out.resize(kPeAt, 0);
    installer_files::Append(out, std::string("PE\0\0", 4));
    Put16(out, 0x014C);  // Intel 386
    Put16(out, 1);       // one section
    Put32(out, 0);       // time stamp
    Put32(out, 0);       // no symbols
    Put32(out, 0);
    Put16(out, 0xE0);    // the optional header's size
    Put16(out, 0x0102);  // an executable for 32-bit machines
    const size_t optional = out.size();
    Put16(out, 0x10B);              // PE32
    Put16(out, 0);                  // linker version
    Put32(out, kFileAlignment);     // code size
    Put32(out, 0);                  // initialised data
    Put32(out, 0);                  // uninitialised data
    Put32(out, kSectionAlignment);  // entry point
    Put32(out, kSectionAlignment);  // code base
    Put32(out, 0);                  // data base
    Put32(out, 0x400000);           // image base
    Put32(out, kSectionAlignment);
    Put32(out, kFileAlignment);
    Put16(out, 4);  // operating system 4.0
    Put16(out, 0);
    Put32(out, 0);  // image version
    Put16(out, 4);  // subsystem 4.0
    Put16(out, 0);
    Put32(out, 0);
    Put32(out, 2 * kSectionAlignment);  // image size
    Put32(out, kFileAlignment);         // headers' size
    Put32(out, 0);                      // checksum
    Put16(out, 2);                      // a window program
    Put16(out, 0);
    Put32(out, 0x100000);  // stack reserved, committed
    Put32(out, 0x1000);
    Put32(out, 0x100000);  // heap reserved, committed
    Put32(out, 0x1000);
    Put32(out, 0);   // loader flags
    Put32(out, 16);  // data directories, all empty
    out.resize(optional + 0xE0, 0);
    installer_files::Append(out, std::string(".text\0\0\0", 8));
    Put32(out, 1);  // virtual size
    Put32(out, kSectionAlignment);
    Put32(out, kFileAlignment);  // raw size
    Put32(out, kFileAlignment);  // raw place
    Put32(out, 0);
    Put32(out, 0);
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, 0x60000020);  // code, executable, readable
    out.resize(kFileAlignment, 0);
    out.push_back(0xC3);  // ret
    out.resize(2 * kFileAlignment, 0);
    return out;
}

// A one-page PDF document showing a line of text (Latin letters).
inline Bytes PdfDocument(const std::string& line)
{
    const std::string stream = "BT /F1 18 Tf 72 720 Td (" + line + ") Tj ET\n";
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> places;
    for (size_t i = 0; i < objects.size(); ++i) {
        places.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t place : places) {
        char entry[24];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", place);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return Bytes(pdf.begin(), pdf.end());
}

}  // namespace other_files
