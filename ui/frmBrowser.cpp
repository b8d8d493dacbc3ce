#include "frmBrowser.h"

#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include "PreviewPlan.h"

namespace zentrova::ui {

// While a local file is shown, the page may load that file and nothing else: no other local
// file, no remote address (a downloaded page must not tell anyone that it was looked at).
class LocalFileGuard : public QWebEngineUrlRequestInterceptor {
  public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void SetAllowedFile(const QUrl& url) { allowed_ = url.adjusted(QUrl::RemoveFragment); }
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (allowed_.isEmpty()) return;
        if (info.requestUrl().adjusted(QUrl::RemoveFragment) != allowed_) info.block(true);
    }

  private:
    QUrl allowed_;
};

frmBrowser::frmBrowser(const TwipScale& scale, bool runningAsRoot, QWidget* parent)
    : QDialog(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      scale_(scale),
      runningAsRoot_(runningAsRoot),
      profile_(new QWebEngineProfile(this)),  // no storage name: off the record
      guard_(new LocalFileGuard(this)),
      WebBrowser1_(nullptr) {
    setObjectName(QStringLiteral("frmBrowser"));
    setWindowTitle(QStringLiteral("Zentrova Preview Window"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    profile_->setUrlRequestInterceptor(guard_);
    WebBrowser1_ = new QWebEngineView(this);
    WebBrowser1_->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1_->setPage(new QWebEnginePage(profile_, WebBrowser1_));
    WebBrowser1_->setGeometry(scale_.Rect(30, 30, 7695, 8865));
    resize(scale_.Size(7785, 8955));
    move(scale_.Px(720), scale_.Px(960));
}

frmBrowser::~frmBrowser() {
    // The page must go before the profile it uses.
    delete WebBrowser1_;
}

void frmBrowser::InitURL(const QString& sURL, const std::optional<QString>& sCaption) {
    const PreviewPlan plan = PlanPreview(sURL, runningAsRoot_);
    QWebEngineSettings* settings = WebBrowser1_->page()->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, plan.javascript);
    if (plan.localFile) {
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        guard_->SetAllowedFile(plan.url);
    } else {
        guard_->SetAllowedFile(QUrl());
    }
    WebBrowser1_->load(plan.url);
    if (sCaption) setWindowTitle(*sCaption);
}

void frmBrowser::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FitBrowser();
}

void frmBrowser::FitBrowser() {
    const QSize outer = frameGeometry().size();
    const BrowserSize size =
        BrowserSizeFor(scale_.Twips(outer.width()), scale_.Twips(outer.height()));
    QSize px = WebBrowser1_->size();
    if (size.width) px.setWidth(scale_.Px(*size.width));
    if (size.height) px.setHeight(scale_.Px(*size.height));
    WebBrowser1_->resize(px);
}

PreviewOpener WebPreviewOpener(bool runningAsRoot) {
    return [runningAsRoot](QWidget* parent, const QString& target) {
        const double dpi = QGuiApplication::primaryScreen()
                               ? QGuiApplication::primaryScreen()->logicalDotsPerInch()
                               : 96.0;
        frmBrowser browser(TwipScale(dpi), runningAsRoot, parent);
        browser.InitURL(target);
        browser.exec();
    };
}

}  // namespace zentrova::ui
