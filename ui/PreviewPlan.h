#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace zentrova::ui {

// How one preview target is opened. Local files are downloads or user content: they are shown
// without JavaScript and may reach nothing but themselves. Addresses open as a browser would,
// except that JavaScript is always off when the program runs as root, where the browser
// engine's sandbox cannot run.
struct PreviewPlan {
    QUrl url;
    bool localFile = false;
    bool javascript = false;
};

// The target exactly as found: a path is a local file, anything else an address as given.
PreviewPlan PlanPreview(const QString& target, bool runningAsRoot);

// The browser control's size for a preview window of the given outer size (twips, border and
// title bar included): 30 twips in from the left and top, with 100 and 300 twips kept free at
// the right and bottom. A side that would be negative is left as it is.
struct BrowserSize {
    std::optional<double> width;
    std::optional<double> height;
};
BrowserSize BrowserSizeFor(double outerWidthTwips, double outerHeightTwips);

}  // namespace zentrova::ui
