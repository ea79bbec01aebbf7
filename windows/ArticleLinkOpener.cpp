#include "windows/ArticleLinkOpener.h"

#include <filesystem>
#include <optional>
#include <string>

#include <QFileInfo>

#include "browsing/ArticleLinks.h"
#include "browsing/DiscUrls.h"
#include "browsing/ShellOpener.h"
#include "disc/DiscRoot.h"

std::function<bool(const QUrl&)> ArticleLinkOpener(const DiscRoot& disc, ShellOpener& shell)
{
    return [&disc, &shell](const QUrl& url) {
        std::string path;
        // On an image, the file or folder the link names there.
        std::optional<DiscFile> inImage;
        const bool onImage = url.scheme() == QLatin1String(kDiscScheme);
        if (onImage) {
            path = url.path(QUrl::FullyDecoded).toStdString();
            if (const std::optional<std::string> below = DiscUrlRelativePath(path)) {
                std::string name = *below;
                if (!name.empty() && name.back() == '/')
                    name.pop_back();
                inImage = disc.FileAt(name.empty() ? disc.Root() : disc.Root() / name);
                if (!below->empty() && below->back() != '/' && inImage->Kind() == DiscFiles::Kind::Directory)
                    path += '/';
            }
        } else if (url.isLocalFile()) {
            const QString file = url.toLocalFile();
            path = file.toStdString();
            // A folder's URL need not end with a slash; its name says nothing.
            if (!path.empty() && path.back() != '/' && QFileInfo(file).isDir())
                path += '/';
        }
        // What programs outside open: only copied out of an image when they must.
        const auto outside = [&] { return inImage ? inImage->HostCopy().string() : path; };
        const auto place = [&] { return inImage ? TargetPlace::PrivateCopy : TargetPlace::Disc; };
        const std::string root = std::filesystem::absolute(disc.Root()).string();
        switch (ArticleLinkAction(root, url.scheme().toStdString(), path)) {
        case LinkAction::ShowInside: return true;
        case LinkAction::OpenInBrowser:
            shell.Open(url.toString(QUrl::FullyEncoded).toStdString(), OpenTarget::WebAddress, TargetPlace::Disc);
            return false;
        case LinkAction::OpenAsInstaller: shell.Open(outside(), OpenTarget::Installer, place()); return false;
        case LinkAction::OpenAsFolder: shell.Open(outside(), OpenTarget::Folder, place()); return false;
        case LinkAction::Ignore: return false;
        }
        return false;
    };
}
