#pragma once

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "base/Cp1251.h"
#include "disc/DiscRoot.h"
#include "support/DiscRoots.h"

// A throw-away catalogue root (and a current directory beside it) for one
// test. Write/MakeDir/MakeSocket take disc paths: Windows-1251 bytes that land
// on the host as UTF-8, as on a mounted disc. The *At helpers take host paths,
// for tests of the disc-to-host mapping itself.
class TempDisc {
public:
    TempDisc()
    {
        char pattern[] = "/tmp/dscXXXXXX";  // short: socket paths are limited
        if (!mkdtemp(pattern))
            throw std::runtime_error("mkdtemp failed");
        base_ = pattern;
        std::filesystem::create_directories(Root());
        std::filesystem::create_directories(CurrentDir());
    }
    ~TempDisc()
    {
        std::error_code ignored;
        std::filesystem::remove_all(base_, ignored);
    }
    TempDisc(const TempDisc&) = delete;
    TempDisc& operator=(const TempDisc&) = delete;

    std::filesystem::path Base() const { return base_; }
    std::filesystem::path Root() const { return base_ / "disc"; }
    std::filesystem::path CurrentDir() const { return base_ / "cwd"; }
    disc::DiscRoot Disc() const { return test_support::FolderDisc(Root(), CurrentDir()); }

    // "\Coll\x.sis" -> <root>/Coll/x.sis; a path without a leading backslash
    // lands in the current directory.
    std::filesystem::path Host(const std::string& discPath) const
    {
        std::filesystem::path p =
            (!discPath.empty() && (discPath[0] == '\\' || discPath[0] == '/')) ? Root() : CurrentDir();
        std::string part;
        for (char c : discPath + "\\") {
            if (c == '\\' || c == '/') {
                if (!part.empty())
                    p /= base::Cp1251ToUtf8(part);
                part.clear();
            } else {
                part += c;
            }
        }
        return p;
    }

    void Write(const std::string& discPath, const std::string& bytes) const { WriteAt(Host(discPath), bytes); }

    void MakeDir(const std::string& discPath) const { std::filesystem::create_directories(Host(discPath)); }

    // A socket: an entry that is neither a directory nor a file anyone can
    // open, even as root. Returns false when the host refuses.
    bool MakeSocket(const std::string& discPath) const
    {
        std::filesystem::path p = Host(discPath);
        std::filesystem::create_directories(p.parent_path());
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (p.string().size() >= sizeof addr.sun_path)
            return false;
        std::strcpy(addr.sun_path, p.c_str());
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0)
            return false;
        bool ok = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        close(fd);
        return ok;
    }

    // Copies one of the picture test files in tests/data/pictures ("jpeg/hopper.jpg").
    void CopyTestPicture(const std::string& testFile, const std::string& discPath) const
    {
        const std::filesystem::path p = Host(discPath);
        std::filesystem::create_directories(p.parent_path());
        std::filesystem::copy_file(std::filesystem::path(PICTURE_TESTDATA_DIR) / testFile, p,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // Writes bytes to a host file, making its folders.
    static std::filesystem::path WriteAt(const std::filesystem::path& path, const std::string& bytes)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out << bytes;
        if (!out)
            throw std::runtime_error("cannot write " + path.string());
        return path;
    }

    static std::filesystem::path MakeDirAt(const std::filesystem::path& path)
    {
        std::filesystem::create_directories(path);
        return path;
    }

    // A named pipe: an entry that is not a directory yet cannot be read as a file.
    static std::filesystem::path MakeFifoAt(const std::filesystem::path& path)
    {
        std::filesystem::create_directories(path.parent_path());
        if (::mkfifo(path.c_str(), 0644) != 0)
            throw std::runtime_error("mkfifo failed");
        return path;
    }

    // A file that claims `size` bytes without taking them from the disk
    // (sparse: it reads as zeros).
    static std::filesystem::path MakeSparseAt(const std::filesystem::path& path, std::uintmax_t size)
    {
        WriteAt(path, "");
        std::filesystem::resize_file(path, size);
        return path;
    }

private:
    std::filesystem::path base_;
};
