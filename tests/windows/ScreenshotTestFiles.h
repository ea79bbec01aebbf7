#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

// A throw-away catalogue root for the screenshot window's tests, filled with
// files named by disc paths ("\images\a.bmp" -> <root>/images/a.bmp).
class ScreenshotTestDisc {
public:
    ScreenshotTestDisc()
    {
        char pattern[] = "/tmp/shotXXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("mkdtemp failed");
        base_ = pattern;
        std::filesystem::create_directories(Root());
    }
    ~ScreenshotTestDisc()
    {
        std::error_code ignored;
        std::filesystem::remove_all(base_, ignored);
    }
    ScreenshotTestDisc(const ScreenshotTestDisc&) = delete;
    ScreenshotTestDisc& operator=(const ScreenshotTestDisc&) = delete;

    std::filesystem::path Root() const { return base_ / "disc"; }
    std::filesystem::path CurrentDir() const { return base_; }

    std::filesystem::path Host(const std::string& discPath) const
    {
        std::string relative = discPath;
        for (char& c : relative)
            if (c == '\\')
                c = '/';
        return Root() / std::filesystem::path(relative).relative_path();
    }

    void Write(const std::string& discPath, const std::string& bytes) const
    {
        const std::filesystem::path p = Host(discPath);
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary);
        out << bytes;
        if (!out)
            throw std::runtime_error("cannot write " + p.string());
    }

    // Copies one of the shared picture test files ("jpeg/hopper.jpg").
    void CopyTestPicture(const std::string& testFile, const std::string& discPath) const
    {
        const std::filesystem::path p = Host(discPath);
        std::filesystem::create_directories(p.parent_path());
        std::filesystem::copy_file(std::filesystem::path(PICTURE_TESTDATA_DIR) / testFile, p,
                                   std::filesystem::copy_options::overwrite_existing);
    }

private:
    std::filesystem::path base_;
};

// A 24-bit bottom-up Windows bitmap filled with one colour (0xRRGGBB).
inline std::string SolidBmp(int width, int height, uint32_t rgb)
{
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const uint32_t imageBytes = static_cast<uint32_t>(rowBytes) * height;
    std::string bytes;
    auto put16 = [&](uint32_t v) { bytes += char(v & 0xFF); bytes += char((v >> 8) & 0xFF); };
    auto put32 = [&](uint32_t v) { put16(v & 0xFFFF); put16(v >> 16); };
    bytes += "BM";
    put32(14 + 40 + imageBytes);
    put32(0);
    put32(14 + 40);
    put32(40);
    put32(static_cast<uint32_t>(width));
    put32(static_cast<uint32_t>(height));
    put16(1);
    put16(24);
    put32(0);
    put32(imageBytes);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            row += char(rgb & 0xFF);
            row += char((rgb >> 8) & 0xFF);
            row += char((rgb >> 16) & 0xFF);
        }
        row.resize(static_cast<size_t>(rowBytes), '\0');
        bytes += row;
    }
    return bytes;
}
