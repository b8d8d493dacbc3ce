#include "PreviewPlan.h"

namespace zentrova::ui {

namespace {
constexpr double kBrowserLeft = 30, kBrowserTop = 30;
constexpr double kRightAllowance = 100, kBottomAllowance = 300;
}  // namespace

PreviewPlan PlanPreview(const QString& target, bool runningAsRoot) {
    PreviewPlan plan;
    if (target.startsWith(QLatin1Char('/'))) {
        plan.url = QUrl::fromLocalFile(target);
    } else {
        plan.url = QUrl(target, QUrl::TolerantMode);
    }
    plan.localFile = plan.url.isLocalFile();
    plan.javascript = !plan.localFile && !runningAsRoot;
    return plan;
}

BrowserSize BrowserSizeFor(double outerWidthTwips, double outerHeightTwips) {
    BrowserSize size;
    const double width = outerWidthTwips - 2 * kBrowserLeft - kRightAllowance;
    const double height = outerHeightTwips - 2 * kBrowserTop - kBottomAllowance;
    if (width >= 0) size.width = width;
    if (height >= 0) size.height = height;
    return size;
}

}  // namespace zentrova::ui
