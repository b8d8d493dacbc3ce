#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace zentrova::ui {

// Hands an address or a file to the desktop's default handler. The answer is not examined.
using UrlOpener = std::function<void(const QUrl& url)>;
UrlOpener DesktopUrlOpener();  // QDesktopServices::openUrl

// help.html beside the executable, else in ../share/zentrova (an installed tree); when
// neither exists, the first place, which the desktop then fails to open.
QString HelpPagePath(const QString& executableDir);

// "http://" + the maker's host + "/cleanintro.htm".
QUrl ProductPageUrl();

}  // namespace zentrova::ui
