#pragma once

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "disc/DiscFolder.h"

// The host's own calls, each counted by the path it was asked about: what a
// disc in a folder (OpenDiscFolder) asks of the host. A folder may be made
// to refuse its listing, as one without read permission does (which root
// would read anyway).
class CountingFolderHost : public disc::FolderHost {
public:
    using Counts = std::map<std::string, int>;

    bool List(const std::filesystem::path& dir, std::vector<disc::FolderNames::Listed>& entries) const override
    {
        Count(lists_, dir);
        if (refused_.count(dir.native()))
            return false;
        return FolderHost::List(dir, entries);
    }

    disc::DiscFiles::Kind KindOf(const std::filesystem::path& path) const override
    {
        Count(kinds_, path);
        return FolderHost::KindOf(path);
    }

    bool Exists(const std::filesystem::path& path) const override
    {
        Count(exists_, path);
        return FolderHost::Exists(path);
    }

    void RefuseToList(const std::filesystem::path& dir) { refused_.insert(dir.native()); }

    Counts Lists() const { return Copy(lists_); }
    Counts Kinds() const { return Copy(kinds_); }
    Counts Existences() const { return Copy(exists_); }
    // Every call, of every kind.
    int Calls() const { return Total(lists_) + Total(kinds_) + Total(exists_); }

    // The most times any one path was asked about.
    static int MostOften(const Counts& counts)
    {
        int most = 0;
        for (const auto& [path, times] : counts)
            most = std::max(most, times);
        return most;
    }

private:
    void Count(Counts& counts, const std::filesystem::path& path) const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ++counts[path.native()];
    }
    Counts Copy(const Counts& counts) const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return counts;
    }
    int Total(const Counts& counts) const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        int total = 0;
        for (const auto& [path, times] : counts)
            total += times;
        return total;
    }

    mutable std::mutex mutex_;
    mutable Counts lists_;
    mutable Counts kinds_;
    mutable Counts exists_;
    std::set<std::string> refused_;
};
