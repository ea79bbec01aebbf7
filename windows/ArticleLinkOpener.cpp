#include "windows/ArticleLinkOpener.h"

#include <filesystem>
#include <optional>
#include <string>

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include "browsing/ArticleLinks.h"
#include "browsing/DiscUrls.h"
#include "browsing/ShellOpener.h"
#include "base/ShellError.h"
#include "disc/DiscRoot.h"
#include "platform/Application.h"

std::function<bool(const QUrl&)> ArticleLinkOpener(const disc::DiscRoot& disc, browsing::ShellOpener& shell)
{
    return [&disc, &shell](const QUrl& url) {
        std::string path;
        // On an image, the file or folder the link names there.
        std::optional<disc::DiscFile> inImage;
        const bool onImage = url.scheme() == QLatin1String(browsing::kDiscScheme);
        if (onImage) {
            path = url.path(QUrl::FullyDecoded).toStdString();
            if (const std::optional<std::string> below = browsing::DiscUrlRelativePath(path)) {
                std::string name = *below;
                if (!name.empty() && name.back() == '/')
                    name.pop_back();
                inImage = disc.FileAt(name.empty() ? disc.Root() : disc.Root() / name);
                if (!below->empty() && below->back() != '/' && inImage->Kind() == disc::DiscFiles::Kind::Directory)
                    path += '/';
            }
        } else if (url.isLocalFile()) {
            const QString file = url.toLocalFile();
            path = file.toStdString();
            // A folder's URL need not end with a slash; its name says nothing.
            if (!path.empty() && path.back() != '/' && QFileInfo(file).isDir())
                path += '/';
        }
        // What programs outside open: only copied out of an image when they
        // must. A file the image lists that cannot be copied is the shell's
        // error, never a path handed on that names nothing.
        const auto outside = [&]() -> std::optional<std::string> {
            if (!inImage)
                return path;
            const std::optional<std::filesystem::path> copy = inImage->HostCopy();
            if (!copy) {
                // Said once the page has taken the click.
                const std::string error = base::CannotOpenFile::NamedInUtf8(path).what();
                QTimer::singleShot(0, qApp, [error] { platform::ShowError(error); });
                return std::nullopt;
            }
            return copy->string();
        };
        const auto place = [&] { return inImage ? browsing::TargetPlace::PrivateCopy : browsing::TargetPlace::Disc; };
        const std::string root = std::filesystem::absolute(disc.Root()).string();
        switch (browsing::ArticleLinkAction(root, url.scheme().toStdString(), path)) {
        case browsing::LinkAction::ShowInside: return true;
        case browsing::LinkAction::OpenInBrowser:
            shell.Open(url.toString(QUrl::FullyEncoded).toStdString(), browsing::OpenTarget::WebAddress,
                       browsing::TargetPlace::Disc);
            return false;
        case browsing::LinkAction::OpenAsInstaller:
            if (const std::optional<std::string> target = outside())
                shell.Open(*target, browsing::OpenTarget::Installer, place());
            return false;
        case browsing::LinkAction::OpenAsFolder:
            if (const std::optional<std::string> target = outside())
                shell.Open(*target, browsing::OpenTarget::Folder, place());
            return false;
        case browsing::LinkAction::Ignore: return false;
        }
        return false;
    };
}
