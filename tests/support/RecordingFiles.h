#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "disc/DiscFiles.h"
#include "disc/DiscFolder.h"

// A disc's files with each read recorded by the file's name, in order (from
// one thread at a time), over a folder's files unless given others; read
// places given by the test as an image's entry order would be.
class RecordingFiles final : public disc::DiscFiles {
public:
    explicit RecordingFiles(std::shared_ptr<const disc::DiscFiles> host = disc::FolderFiles()) : host_(std::move(host))
    {
    }

    Kind KindOf(const std::filesystem::path& host) const override { return host_->KindOf(host); }
    bool Exists(const std::filesystem::path& host) const override { return host_->Exists(host); }
    bool List(const std::filesystem::path& dir, std::vector<Entry>& entries) const override
    {
        return host_->List(dir, entries);
    }
    std::optional<uint64_t> SizeOf(const std::filesystem::path& host) const override { return host_->SizeOf(host); }
    disc::ReadOutcome Read(const std::filesystem::path& host, uint64_t maxBytes,
                           std::vector<uint8_t>& bytes) const override
    {
        reads.push_back(host.filename().string());
        return host_->Read(host, maxBytes, bytes);
    }
    disc::RangeOutcome StreamRange(const std::filesystem::path& host, uint64_t offset, uint64_t length,
                                   const disc::ByteSink& sink) const override
    {
        reads.push_back(host.filename().string());
        return host_->StreamRange(host, offset, length, sink);
    }
    std::optional<std::filesystem::path> HostCopy(const std::filesystem::path& host) const override
    {
        return host_->HostCopy(host);
    }
    std::shared_ptr<const disc::FolderNames> Names(std::string_view dir) const override { return host_->Names(dir); }
    std::optional<std::size_t> ReadPlace(const std::filesystem::path& host) const override
    {
        const auto found = places.find(host.filename().string());
        return found == places.end() ? std::nullopt : std::optional<std::size_t>(found->second);
    }

    // How often the file named `name` was read.
    int ReadsOf(const std::string& name) const
    {
        int times = 0;
        for (const std::string& read : reads)
            times += read == name ? 1 : 0;
        return times;
    }

    std::map<std::string, std::size_t> places;
    mutable std::vector<std::string> reads;

private:
    std::shared_ptr<const DiscFiles> host_;
};
