#pragma once

#include <QDialog>
#include <QString>
#include <optional>

#include "QtResultsList.h"
#include "Twips.h"

class QWebEngineProfile;
class QWebEngineView;

namespace zentrova::ui {

class LocalFileGuard;

// The preview window: a web view in a thin tool window, shown modally. Every preview has its
// own off-the-record browser profile, so nothing it loads is stored on disk.
class frmBrowser : public QDialog {
    Q_OBJECT
  public:
    frmBrowser(const TwipScale& scale, bool runningAsRoot, QWidget* parent = nullptr);
    ~frmBrowser() override;

    void InitURL(const QString& sURL, const std::optional<QString>& sCaption = std::nullopt);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void FitBrowser();

    TwipScale scale_;
    bool runningAsRoot_;
    QWebEngineProfile* profile_;
    LocalFileGuard* guard_;
    QWebEngineView* WebBrowser1_;
};

// The preview opener of the program: a new modal frmBrowser per target.
PreviewOpener WebPreviewOpener(bool runningAsRoot);

}  // namespace zentrova::ui
