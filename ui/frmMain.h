#pragma once

#include <QWidget>
#include <memory>

#include "CategorySelector.h"
#include "DesktopLinks.h"
#include "QtResultsList.h"
#include "QtScanDisplay.h"
#include "ScanController.h"
#include "SettingsStore.h"
#include "Twips.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeView;

namespace zentrova::ui {

// What the window is given rather than finds for itself, so that tests can point it at
// their own stores, settings and openers. Nothing here is owned by the window.
struct MainWindowServices {
    ScanSources sources;
    settings::SettingsStore* settings = nullptr;
    PreviewOpener preview;  // the modal frmBrowser in the program
    UrlOpener openUrl;      // the desktop's default handler in the program
    QString executableDir;  // where HELP looks for help.html first
};

// The main window: owns its controls and wires them to the scan controller, the results
// list and the category selector. Controls carry their design names as object names.
class frmMain : public QWidget {
    Q_OBJECT
  public:
    static constexpr double kListWidthTwips = 7005;

    explicit frmMain(MainWindowServices services, QWidget* parent = nullptr);
    ~frmMain() override;

    // The start-up sequence; runs once, before the window is first shown.
    void Load();

    void ShowStartHints(bool on);
    void VisibleButton(bool bValue);  // true: the four command buttons, and the flag is stored
    void UnAgreement();               // rejecting the agreement ends the program

    ScanController& Controller() { return *controller_; }
    CategorySelector& Categories() { return *categories_; }
    QtResultsList& Results() { return *list_; }
    QtScanDisplay& Display() { return *display_; }
    const TwipScale& Scale() const { return scale_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void BuildControls();
    void cmdStart_Click();
    void cmdAgreement_Click();
    QLabel* MakeLabel(const char* name, const QString& caption, QRect geometry);

    MainWindowServices services_;
    TwipScale scale_;

    QTreeView* lvFileList_ = nullptr;
    QWidget* Frame1_ = nullptr;
    QLabel* Label3_ = nullptr;
    QLabel* labScaningPath_ = nullptr;
    QLabel* Label1_ = nullptr;
    QLabel* labScanningFileName_ = nullptr;
    QLabel* Label2_ = nullptr;
    QLabel* labFilesAmount_ = nullptr;
    QLabel* Label5_ = nullptr;
    QLabel* labTotalScan_ = nullptr;
    QProgressBar* ProgressBar1_ = nullptr;
    QLabel* Label4_ = nullptr;
    QPushButton* cmdHelp_ = nullptr;
    QPushButton* cmdStart_ = nullptr;
    QPushButton* cmdStop_ = nullptr;
    QPushButton* cmdBuy_ = nullptr;
    QPushButton* cmdAgreement_ = nullptr;
    QTimer* Timer2_ = nullptr;

    ResultsModel* model_ = nullptr;
    QtResultsList* list_ = nullptr;
    CategorySelector* categories_ = nullptr;
    QtScanDisplay* display_ = nullptr;
    std::unique_ptr<ScanController> controller_;

    bool centred_ = false;
    bool closeAfterScan_ = false;
};

}  // namespace zentrova::ui
