#include "DesktopLinks.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

#include "BuildConfig.h"

namespace zentrova::ui {

UrlOpener DesktopUrlOpener() {
    return [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

QString HelpPagePath(const QString& executableDir) {
    const QDir dir(executableDir);
    const QString beside = QDir::cleanPath(dir.filePath(QStringLiteral("help.html")));
    if (QFileInfo(beside).isFile()) return beside;
    const QString installed =
        QDir::cleanPath(dir.filePath(QStringLiteral("../share/zentrova/help.html")));
    if (QFileInfo(installed).isFile()) return installed;
    return beside;
}

QUrl ProductPageUrl() {
    return QUrl(QStringLiteral("http://") + QString::fromUtf8(build::kOwnSiteHost) +
                QStringLiteral("/cleanintro.htm"));
}

}  // namespace zentrova::ui
