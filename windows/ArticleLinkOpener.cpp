#include "windows/ArticleLinkOpener.h"

#include <filesystem>
#include <string>

#include <QFileInfo>

#include "browsing/ArticleLinks.h"
#include "browsing/ShellOpener.h"
#include "catalogue/DiscRoot.h"

std::function<bool(const QUrl&)> ArticleLinkOpener(const DiscRoot& disc, ShellOpener& shell)
{
    return [&disc, &shell](const QUrl& url) {
        std::string path;
        if (url.isLocalFile()) {
            const QString file = url.toLocalFile();
            path = file.toStdString();
            // A folder's URL need not end with a slash; its name says nothing.
            if (!path.empty() && path.back() != '/' && QFileInfo(file).isDir())
                path += '/';
        }
        const std::string root = std::filesystem::absolute(disc.Root()).string();
        switch (ArticleLinkAction(root, url.scheme().toStdString(), path)) {
        case LinkAction::ShowInside: return true;
        case LinkAction::OpenInBrowser:
            shell.Open(url.toString(QUrl::FullyEncoded).toStdString(), OpenTarget::WebAddress);
            return false;
        case LinkAction::OpenAsInstaller: shell.Open(path, OpenTarget::Installer); return false;
        case LinkAction::OpenAsFolder: shell.Open(path, OpenTarget::Folder); return false;
        case LinkAction::Ignore: return false;
        }
        return false;
    };
}
