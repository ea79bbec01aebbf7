#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "catalogue/DiscRoot.h"

// A throw-away folder tree for one test: `root` is the disc, `current` a
// separate current directory beside it. Host names are UTF-8.
class TempDisc {
public:
    TempDisc()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "catalogue-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        base_ = pattern;
        std::filesystem::create_directories(base_ / "disc");
        std::filesystem::create_directories(base_ / "current");
    }
    ~TempDisc()
    {
        std::error_code ec;
        std::filesystem::remove_all(base_, ec);
    }
    TempDisc(const TempDisc&) = delete;
    TempDisc& operator=(const TempDisc&) = delete;

    std::filesystem::path Base() const { return base_; }
    std::filesystem::path Root() const { return base_ / "disc"; }
    std::filesystem::path Current() const { return base_ / "current"; }
    DiscRoot Disc() const { return DiscRoot(Root(), Current()); }

    // Writes bytes to a file under the disc root, making its folders.
    std::filesystem::path Write(const std::string& relative, const std::string& bytes) const
    {
        return WriteAt(Root() / relative, bytes);
    }
    std::filesystem::path MakeDir(const std::string& relative) const
    {
        const auto path = Root() / relative;
        std::filesystem::create_directories(path);
        return path;
    }
    // A named pipe: an entry that is not a directory yet cannot be read as a file.
    std::filesystem::path MakeFifo(const std::string& relative) const
    {
        const auto path = Root() / relative;
        std::filesystem::create_directories(path.parent_path());
        if (::mkfifo(path.c_str(), 0644) != 0)
            throw std::runtime_error("mkfifo failed");
        return path;
    }

    static std::filesystem::path WriteAt(const std::filesystem::path& path, const std::string& bytes)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out << bytes;
        return path;
    }

private:
    std::filesystem::path base_;
};
