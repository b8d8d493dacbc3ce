#include "frmMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>

#include "AgreementFlag.h"
#include "BuildConfig.h"
#include "ReportFrame.h"
#include "Resources.h"
#include "frmAgreement.h"

#include <algorithm>

namespace zentrova::ui {
namespace {

const QString kDesignTip = QStringLiteral("Press the green \"Start\" to start Zentrova");

QFont BoldButtonFont(const QFont& base) {
    QFont font = base;
    font.setPointSizeF(8.25);
    font.setBold(true);
    return font;
}

// Twips follow the screen's logical DPI, widened where the desktop's sans-serif is wider
// than the design font, so that no caption is cut off.
TwipScale WindowScale(const QFont& font) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    const QFontMetrics plain(font);
    const QFontMetrics bold(BoldButtonFont(font));
    const int box = QFontMetrics(font).height();  // the drawn check box and its gap
    const double factor = std::max(
        {CaptionFitFactor(plain, {{QStringLiteral("Scanning Path"), 1155},
                                  {QStringLiteral("Scanning File"), 1065},
                                  {QStringLiteral("Files Containing Questionable Content:"), 2895},
                                  {QStringLiteral("Total Files Scanned"), 1590},
                                  {QStringLiteral("Scan for :"), 705},
                                  {QStringLiteral("Porn"), 43 * 15, box},
                                  {QStringLiteral("Violence"), 61 * 15, box},
                                  {QStringLiteral("Gambling"), 64 * 15, box},
                                  {QStringLiteral("Drugs"), 48 * 15, box},
                                  {QStringLiteral("HELP"), 1095},
                                  {QStringLiteral("START"), 1125},
                                  {QStringLiteral("I agree and accept these terms"), 2505},
                                  {QStringLiteral("I reject these terms"), 2505}}),
         CaptionFitFactor(
             bold, {{QStringLiteral("DELETE UNWANTED FILES NOW"), 3585},
                    {QStringLiteral("PLEASE ACCEPT LICENSE AGREEMENT TO USE ZENTROVA"), 6465}})});
    return TwipScale(dpi * factor);
}

// Qt passes a tooltip request that a control does not answer on to its parent, which would
// show the Report frame's hint over controls that have no tooltip of their own.
class NoParentToolTip : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !widget->toolTip().isEmpty()) return false;
        QToolTip::hideText();
        return true;
    }
};

}  // namespace

frmMain::frmMain(MainWindowServices services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      services_(std::move(services)) {
    EnsureResources();
    setObjectName(QStringLiteral("frmMain"));
    QFont font = this->font();
    font.setPointSizeF(8.25);
    setFont(font);
    scale_ = WindowScale(font);
    setWindowTitle(QStringLiteral("Zentrova - ") + QString::fromUtf8(build::kOwnSiteName));
    setWindowIcon(QIcon(QStringLiteral(":/zentrova/zentrova.svg")));
    setFixedSize(scale_.Size(7080, 4065));
    // The window-background colour, not the button face.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    setPalette(pal);
    setAutoFillBackground(true);

    BuildControls();

    model_ = new ResultsModel(this);
    list_ =
        new QtResultsList(lvFileList_, model_, scale_, kListWidthTwips, services_.preview, this);
    categories_ = new CategorySelector(Frame1_, scale_, this);
    auto* noParentTip = new NoParentToolTip(this);
    for (QWidget* w : {static_cast<QWidget*>(Label3_), static_cast<QWidget*>(Label4_)}) {
        w->installEventFilter(noParentTip);
    }
    for (int i = 0; i < static_cast<int>(kCategoryCount); ++i) {
        categories_->Checked(i)->installEventFilter(noParentTip);
        categories_->Unchecked(i)->installEventFilter(noParentTip);
    }

    QtScanDisplay::Controls controls;
    controls.path = labScaningPath_;
    controls.file = labScanningFileName_;
    controls.scanned = labTotalScan_;
    controls.hits = labFilesAmount_;
    controls.bar = ProgressBar1_;
    controls.start = cmdStart_;
    controls.stop = cmdStop_;
    controls.timer2 = Timer2_;
    controls.rows = model_;
    controls.showStartHints = [this](bool on) { ShowStartHints(on); };
    display_ = new QtScanDisplay(std::move(controls), this);

    controller_ =
        std::make_unique<ScanController>(*display_, *list_, services_.sources, build::kOwnSiteHost);

    connect(Timer2_, &QTimer::timeout, this, [this] { controller_->BusyTick(); });
    connect(cmdStart_, &QPushButton::clicked, this, &frmMain::cmdStart_Click);
    connect(cmdStop_, &QPushButton::clicked, this, [this] { controller_->Stop(); });
    connect(cmdHelp_, &QPushButton::clicked, this, [this] {
        if (services_.openUrl) {
            services_.openUrl(QUrl::fromLocalFile(HelpPagePath(services_.executableDir)));
        }
    });
    connect(cmdBuy_, &QPushButton::clicked, this, [this] {
        if (services_.openUrl) services_.openUrl(ProductPageUrl());
    });
    connect(cmdAgreement_, &QPushButton::clicked, this, &frmMain::cmdAgreement_Click);
}

frmMain::~frmMain() = default;

QLabel* frmMain::MakeLabel(const char* name, const QString& caption, QRect geometry) {
    auto* label = new QLabel(caption, Frame1_);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setTextFormat(Qt::PlainText);  // file names are shown, never interpreted
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

void frmMain::BuildControls() {
    const TwipScale& s = scale_;

    lvFileList_ = new QTreeView(this);
    lvFileList_->setObjectName(QStringLiteral("lvFileList"));
    lvFileList_->setGeometry(s.Rect(0, 0, 7005, 1995));
    lvFileList_->setToolTip(kDesignTip);
    // No frame: the columns are fitted to the control's outer width.
    lvFileList_->setFrameShape(QFrame::NoFrame);

    Frame1_ = new ReportFrame(QStringLiteral("Report"), this);
    Frame1_->setObjectName(QStringLiteral("Frame1"));
    Frame1_->setGeometry(s.Rect(0, 2010, 7005, 1395));
    Frame1_->setToolTip(kDesignTip);

    Label3_ = MakeLabel("Label3", QStringLiteral("Scanning Path"), s.Rect(120, 180, 1155, 195));
    labScaningPath_ =
        MakeLabel("labScaningPath", QStringLiteral("Paht Name"), s.Rect(1290, 180, 5625, 195));
    labScaningPath_->setToolTip(kDesignTip);
    Label1_ = MakeLabel("Label1", QStringLiteral("Scanning File"), s.Rect(120, 420, 1065, 195));
    Label1_->setToolTip(kDesignTip);
    labScanningFileName_ =
        MakeLabel("labScanningFileName", QStringLiteral("File Name"), s.Rect(1260, 420, 5655, 195));
    labScanningFileName_->setToolTip(kDesignTip);
    Label2_ = MakeLabel("Label2", QStringLiteral("Files Containing Questionable Content:"),
                        s.Rect(120, 660, 2895, 195));
    Label2_->setToolTip(kDesignTip);
    labFilesAmount_ = MakeLabel("labFilesAmount", QStringLiteral("0"), s.Rect(3000, 660, 825, 195));
    labFilesAmount_->setToolTip(kDesignTip);
    Label5_ =
        MakeLabel("Label5", QStringLiteral("Total Files Scanned"), s.Rect(3825, 660, 1590, 195));
    Label5_->setToolTip(kDesignTip);
    labTotalScan_ = MakeLabel("labTotalScan", QStringLiteral("0"), s.Rect(5400, 660, 1035, 165));
    labTotalScan_->setToolTip(kDesignTip);
    for (QLabel* counter : {labFilesAmount_, labTotalScan_}) {
        QPalette pal = counter->palette();
        pal.setColor(QPalette::WindowText, QColor(255, 0, 0));
        counter->setPalette(pal);
    }

    ProgressBar1_ = new QProgressBar(Frame1_);
    ProgressBar1_->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1_->setGeometry(s.Rect(120, 900, 6765, 165));
    ProgressBar1_->setTextVisible(false);
    ProgressBar1_->setRange(0, 100);
    ProgressBar1_->reset();  // drawn empty until the first scan sets its range
    ProgressBar1_->setToolTip(kDesignTip);

    Label4_ = MakeLabel("Label4", QStringLiteral("Scan for :"), s.Rect(120, 1110, 705, 195));

    auto button = [this](const char* name, const QString& caption, QRect geometry) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(geometry);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    };
    cmdHelp_ = button("cmdHelp", QStringLiteral("HELP"), s.Rect(30, 3510, 1095, 435));
    cmdStart_ = button("cmdStart", QStringLiteral("START"), s.Rect(1140, 3510, 1125, 435));
    cmdStop_ = button("cmdStop", QStringLiteral("STOP"), s.Rect(2280, 3510, 1125, 435));
    cmdBuy_ = button("cmdBuy", QStringLiteral("DELETE UNWANTED FILES NOW"),
                     s.Rect(3420, 3510, 3585, 435));
    cmdAgreement_ =
        button("cmdAgreement", QStringLiteral("PLEASE ACCEPT LICENSE AGREEMENT TO USE ZENTROVA"),
               s.Rect(300, 3510, 6465, 435));
    cmdBuy_->setFont(BoldButtonFont(font()));
    cmdAgreement_->setFont(BoldButtonFont(font()));
    {
        // A graphical button whose face is the menu colour.
        QPalette pal = cmdStop_->palette();
        pal.setColor(QPalette::Button, QApplication::palette("QMenu").color(QPalette::Window));
        cmdStop_->setPalette(pal);
    }
    for (QPushButton* b : {cmdHelp_, cmdStart_, cmdStop_, cmdBuy_}) b->hide();
    cmdStop_->setEnabled(false);

    Timer2_ = new QTimer(this);
    Timer2_->setObjectName(QStringLiteral("Timer2"));
    Timer2_->setInterval(kBusyTickMs);
    Timer2_->setTimerType(Qt::PreciseTimer);
}

void frmMain::Load() {
    // 1. The system folders are found by whoever builds the drive phase, before the window.
    // 2. The design captions are never seen.
    for (QLabel* label : {labScanningFileName_, labScaningPath_, labTotalScan_, labFilesAmount_}) {
        label->setText(QString());
    }
    // 3. StopRequested starts false in a new controller.
    // 4. Columns.
    list_->SetUpColumns();
    controller_->FitFirstColumn(false);
    // 5.
    cmdStop_->setEnabled(false);
    cmdStart_->setEnabled(true);
    // 6. The history store is created with the phases, before the window.
    // 7.
    list_->SetHeaderBold();
    // 8.
    ShowStartHints(true);
    // 9.
    categories_->ResetCategories();
    // 10.
    controller_->LoadPatternTables();
    // 11.
    const std::int16_t flag =
        services_.settings ? settings::LoadAgreementFlag(*services_.settings) : std::int16_t{-1};
    VisibleButton(flag == 1);
}

void frmMain::ShowStartHints(bool on) {
    const QString text = on ? QStringLiteral("Press the green ") + QStringLiteral("'Start'") +
                                  QStringLiteral(" button to start Zentrova")
                            : QString();
    for (QWidget* w : std::initializer_list<QWidget*>{lvFileList_, Frame1_, labScaningPath_,
                                                      labScanningFileName_, Label5_, labTotalScan_,
                                                      labFilesAmount_, Label2_, ProgressBar1_}) {
        w->setToolTip(text);
    }
}

void frmMain::VisibleButton(bool bValue) {
    for (QPushButton* b : {cmdHelp_, cmdStart_, cmdBuy_, cmdStop_}) b->setVisible(bValue);
    cmdAgreement_->setVisible(!bValue);
    if (bValue && services_.settings) settings::SaveAgreementFlag(*services_.settings, 1);
}

void frmMain::UnAgreement() {
    close();
}

void frmMain::cmdAgreement_Click() {
    frmAgreement agreement(scale_, this);
    switch (agreement.exec()) {
        case frmAgreement::Agreed:
            VisibleButton(true);
            break;
        case frmAgreement::Disagreed:
            UnAgreement();
            break;
        default:
            break;  // the close box: nothing accepted, nothing rejected
    }
}

void frmMain::cmdStart_Click() {
    controller_->Start(categories_->Switches());
    display_->Refresh();
    if (closeAfterScan_) QTimer::singleShot(0, this, &QWidget::close);
}

void frmMain::closeEvent(QCloseEvent* event) {
    if (controller_->Running()) {
        // The scan is still on the stack below us: let it unwind, then close.
        closeAfterScan_ = true;
        controller_->Stop();
        event->ignore();
        return;
    }
    event->accept();
}

void frmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (centred_) return;
    centred_ = true;
    if (const QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

}  // namespace zentrova::ui
