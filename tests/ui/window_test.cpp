#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>

#include "AgreementFlag.h"
#include "BuildConfig.h"
#include "DiskWalker.h"
#include "PreviewPlan.h"
#include "ScanController.h"
#include "frmAgreement.h"
#include "frmMain.h"

using namespace zentrova;
using namespace zentrova::ui;

namespace {

const QString kHint = QStringLiteral("Press the green 'Start' button to start Zentrova");
const QString kDesignTip = QStringLiteral("Press the green \"Start\" to start Zentrova");

// Folders given as the fixed drives.
class TestDrives : public DriveSource {
  public:
    explicit TestDrives(std::vector<std::string> folders) : folders_(std::move(folders)) {}
    std::vector<DriveEntry> ListDrives() override {
        std::vector<DriveEntry> out;
        for (const auto& f : folders_) out.push_back({f, true});
        return out;
    }
    double UsedBytes(const std::string& root) override { return GetUsedBytes(root); }

  private:
    std::vector<std::string> folders_;
};

// A history store whose items are given findings; every item pumps messages as a real one.
class ListedHistory : public HistoryPhase {
  public:
    std::vector<Finding> items;
    void Refresh() override {}
    std::int64_t Count() const override { return static_cast<std::int64_t>(items.size()); }
    void ScanUrlHistory(ScanController& scan) override {
        for (const Finding& f : items) {
            if (scan.StopRequested()) return;
            scan.ShowDriveProgress();
            scan.AddFinding(f);
            scan.Display().ShowScannedCount(++scan.WebItemsScanned());
            scan.Display().PumpMessages();
        }
    }
};

// A drive phase that goes on until STOP (or a safety limit), pumping after every item.
class EndlessDrive : public DrivePhase {
  public:
    std::int64_t examined = 0;
    std::function<void()> onItem;
    void SearchFile(const std::string&, ScanController& scan) override {
        while (!scan.StopRequested() && examined < 50'000'000) {
            ++examined;
            scan.Display().SetFileText("file-" + std::to_string(examined));
            scan.Display().ShowScannedCount(++scan.DiskFilesScanned());
            if (onItem) onItem();
            scan.Display().PumpMessages();
        }
    }
};

Finding MakeFinding(const std::string& text, const std::string& type, const std::string& word,
                    const std::string& target, bool site = false) {
    Finding f;
    f.Text = text;
    f.TypeText = type;
    f.MatchedWord = word;
    f.PreviewTarget = target;
    f.SiteHit = site;
    return f;
}

void Touch(const QString& path) {
    std::ofstream(path.toStdString()) << "x";
}

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir settingsDir_;
    std::unique_ptr<settings::SettingsStore> store_;
    std::vector<QString> previews_;
    std::vector<QUrl> opened_;

    MainWindowServices Services(ScanSources sources = {}) {
        MainWindowServices s;
        s.sources = sources;
        s.settings = store_.get();
        s.preview = [this](QWidget*, const QString& target) { previews_.push_back(target); };
        s.openUrl = [this](const QUrl& url) { opened_.push_back(url); };
        s.executableDir = settingsDir_.path();
        return s;
    }
    template <typename T>
    static T* Child(QWidget& w, const char* name) {
        T* child = w.findChild<T*>(QString::fromLatin1(name));
        if (!child) qFatal("no control %s", name);
        return child;
    }
    static QString Text(QWidget& w, const char* name) { return Child<QLabel>(w, name)->text(); }
    static QPushButton* Button(QWidget& w, const char* name) { return Child<QPushButton>(w, name); }
    std::int16_t StoredFlag() const { return settings::LoadAgreementFlag(*store_); }
    void Accept() { settings::SaveAgreementFlag(*store_, 1); }

  private slots:
    void init() {
        QVERIFY(settingsDir_.isValid());
        store_ = std::make_unique<settings::SettingsStore>(
            settings::StoreLocations{(settingsDir_.path() + "/machine/system.reg").toStdString(),
                                     (settingsDir_.path() + "/user/system.reg").toStdString()});
        QDir(settingsDir_.path()).removeRecursively();
        QDir().mkpath(settingsDir_.path());
        previews_.clear();
        opened_.clear();
    }

    void startUpFirstRun() {
        frmMain w(Services());
        w.Load();
        const TwipScale& s = w.Scale();
        QCOMPARE(w.windowTitle(), QStringLiteral("Zentrova - ") + build::kOwnSiteName);
        QCOMPARE(w.minimumSize(), s.Size(7080, 4065));
        QCOMPARE(w.maximumSize(), s.Size(7080, 4065));
        for (const char* name :
             {"labScaningPath", "labScanningFileName", "labTotalScan", "labFilesAmount"}) {
            QVERIFY2(Text(w, name).isEmpty(), name);
        }
        QCOMPARE(Text(w, "Label2"), QStringLiteral("Files Containing Questionable Content:"));
        QCOMPARE(Child<QWidget>(w, "labTotalScan")->geometry(), s.Rect(5400, 660, 1035, 165));
        QCOMPARE(Button(w, "cmdBuy")->geometry(), s.Rect(3420, 3510, 3585, 435));
        QVERIFY(Button(w, "cmdBuy")->font().bold());

        // Only the agreement button before acceptance; START enabled and STOP disabled behind it.
        QVERIFY(!Button(w, "cmdAgreement")->isHidden());
        for (const char* name : {"cmdHelp", "cmdStart", "cmdStop", "cmdBuy"}) {
            QVERIFY2(Button(w, name)->isHidden(), name);
        }
        QVERIFY(Button(w, "cmdStart")->isEnabled());
        QVERIFY(!Button(w, "cmdStop")->isEnabled());
        QCOMPARE(StoredFlag(), std::int16_t{-1});

        for (const char* name :
             {"lvFileList", "Frame1", "labScaningPath", "labScanningFileName", "Label5",
              "labTotalScan", "labFilesAmount", "Label2", "ProgressBar1"}) {
            QCOMPARE(Child<QWidget>(w, name)->toolTip(), kHint);
        }
        QCOMPARE(Child<QWidget>(w, "Label1")->toolTip(), kDesignTip);
        QVERIFY(Child<QWidget>(w, "Label3")->toolTip().isEmpty());

        auto* view = Child<QTreeView>(w, "lvFileList");
        QCOMPARE(view->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("URL(File Name)"));
        QCOMPARE(view->model()->headerData(2, Qt::Horizontal).toString(),
                 QStringLiteral("Questionable Content"));
        QCOMPARE(view->header()->sectionSize(1), s.Px(1000));
        // Column 3 is at least an inch, and wide enough for its bold header.
        const int third = view->header()->sectionSize(2);
        QVERIFY(third >= s.Px(1440));
        QVERIFY(third >= QFontMetrics(view->header()->font())
                             .horizontalAdvance(QStringLiteral("Questionable Content")));
        QCOMPARE(view->header()->sectionSize(0), s.Px(7005 - 1000 - s.Twips(third) - 10));
        QCOMPARE(view->header()->font().weight(), QFont::Bold);

        QCOMPARE(w.Categories().Switches(), (CategorySwitches{true, false, false, false}));
    }

    // What the user sees when resting the mouse on a control: Qt hands a tooltip request that
    // a control does not answer to its parent, so the frame's hint could cover its children.
    void hintsShownOnHover() {
        frmMain w(Services());
        w.Load();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto shown = [&](QWidget* target) {
            QToolTip::hideText();  // hides after a short delay
            if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); })) return QString("stuck");
            QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), target->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(target, &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        const struct {
            const char* name;
            QString tip;
        } cases[] = {{"Frame1", kHint},      {"labScaningPath", kHint},
                     {"Label2", kHint},      {"Label1", kDesignTip},
                     {"Label3", {}},         {"Label4", {}},
                     {"picFunChecked0", {}}, {"picFunUnchecked1", {}}};
        for (const auto& c : cases) QCOMPARE(shown(Child<QWidget>(w, c.name)), c.tip);
        QCOMPARE(shown(Child<QTreeView>(w, "lvFileList")->viewport()), kHint);
        QToolTip::hideText();
    }

    void startUpAccepted() {
        Accept();
        QFile::remove(QString::fromStdString(store_->Locations().machine));
        store_->WriteSetting(settings::RootKey::CurrentUser, settings::kSettingsKeyPath,
                             settings::kAgreementValueName, 4, std::int64_t{1});
        frmMain w(Services());
        w.Load();
        QVERIFY(Button(w, "cmdAgreement")->isHidden());
        for (const char* name : {"cmdHelp", "cmdStart", "cmdStop", "cmdBuy"}) {
            QVERIFY2(!Button(w, name)->isHidden(), name);
        }
        QVERIFY(!Button(w, "cmdStop")->isEnabled());
        // Every start with the flag stored writes it again.
        QVERIFY(QFile::exists(QString::fromStdString(store_->Locations().machine)));
    }

    void agreementTextPieces() {
        const std::vector<QString> pieces = AgreementPieces();
        QCOMPARE(pieces.size(), std::size_t{18});
        QVERIFY(pieces[0].isEmpty() && pieces[1].isEmpty());
        QCOMPARE(pieces[3], QStringLiteral("1.  Copyright"));
        QCOMPARE(pieces[5], QStringLiteral("2.  License"));
        QVERIFY(pieces[6].startsWith(QStringLiteral("  a.  Authorized Use.")));
        QVERIFY(pieces[7].startsWith(QStringLiteral("  b.  Restrictions.")));
        QVERIFY(pieces[8].startsWith(QStringLiteral("  c.  Transfer.")));
        QCOMPARE(pieces[9], QStringLiteral("3. No Warranties"));
        QCOMPARE(pieces[14], QStringLiteral("4.  Termination"));
        QCOMPARE(pieces[16], QStringLiteral("5.  General"));
        for (int i : {2, 10, 11, 12, 13}) QCOMPARE(pieces[i], pieces[i].toUpper());
        QVERIFY(pieces[4].contains(QStringLiteral("Brevoxa")));
        const QString text = AgreementText();
        QVERIFY(
            text.startsWith(QStringLiteral("\r\n\r\n\r\n") + pieces[2] + "\r\n1.  Copyright\r\n"));
        QVERIFY(text.endsWith(pieces[17] + "\r\n"));
    }

    void agreementCloseBoxThenAccept() {
        frmMain w(Services());
        w.Load();
        w.show();
        bool sawDialog = false;
        auto answer = [&](std::function<void(frmAgreement*)> act) {
            QTimer::singleShot(0, [&, act] {
                auto* dlg = qobject_cast<frmAgreement*>(QApplication::activeModalWidget());
                if (!dlg) return;
                sawDialog = true;
                act(dlg);
                if (dlg->isVisible()) dlg->reject();  // a failed check must not hang the test
            });
            QTest::mouseClick(Button(w, "cmdAgreement"), Qt::LeftButton);
        };
        answer([&](frmAgreement* dlg) {
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Obrelle Agreement"));
            QVERIFY(dlg->txtAgreement()->isReadOnly());
            QVERIFY(dlg->txtAgreement()->toPlainText().startsWith(QStringLiteral("\n\n\nPLEASE")));
            // The window's own font, for which the layout was sized: no caption is cut off.
            QCOMPARE(dlg->font().pointSizeF(), w.font().pointSizeF());
            for (QPushButton* b : {dlg->cmdAgree(), dlg->cmdDisagree()}) {
                QVERIFY2(QFontMetrics(b->font()).horizontalAdvance(b->text()) + 8 <= b->width(),
                         qPrintable(b->text()));
            }
            dlg->close();  // the close box
        });
        QVERIFY(sawDialog);
        QVERIFY(!Button(w, "cmdAgreement")->isHidden());
        QVERIFY(Button(w, "cmdStart")->isHidden());
        QCOMPARE(StoredFlag(), std::int16_t{-1});

        sawDialog = false;
        answer([](frmAgreement* dlg) { dlg->cmdAgree()->click(); });
        QVERIFY(sawDialog);
        QVERIFY(Button(w, "cmdAgreement")->isHidden());
        QVERIFY(!Button(w, "cmdStart")->isHidden() && Button(w, "cmdStart")->isEnabled());
        QVERIFY(!Button(w, "cmdStop")->isHidden() && !Button(w, "cmdStop")->isEnabled());
        QCOMPARE(StoredFlag(), std::int16_t{1});
        QVERIFY(w.isVisible());
    }

    void agreementRejectEndsTheWindow() {
        frmMain w(Services());
        w.Load();
        w.show();
        QTimer::singleShot(0, [] {
            if (auto* dlg = qobject_cast<frmAgreement*>(QApplication::activeModalWidget())) {
                dlg->cmdDisagree()->click();
            }
        });
        QTest::mouseClick(Button(w, "cmdAgreement"), Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QCOMPARE(StoredFlag(), std::int16_t{-1});
    }

    void categoryBoxes() {
        ListedHistory history;
        history.items = {MakeFinding("http://a/", "", "x", "http://a/")};
        Accept();
        frmMain w(Services({&history, nullptr, nullptr, nullptr}));
        w.Load();
        w.show();
        CategorySelector& c = w.Categories();
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(c.Checked(i)->isHidden(), i != 0);
            QCOMPARE(c.Unchecked(i)->isHidden(), i == 0);
            QCOMPARE(c.Unchecked(i)->geometry(), c.Checked(i)->geometry());
        }
        QCOMPARE(c.Checked(1)->geometry(), w.Scale().Rect(2160, 1110, 1185, 225));

        QTest::mouseClick(c.Unchecked(1), Qt::LeftButton);
        QCOMPARE(c.Switches(), (CategorySwitches{true, true, false, false}));
        QVERIFY(!c.Checked(1)->isHidden() && c.Unchecked(1)->isHidden());
        QTest::mouseClick(c.Checked(1), Qt::LeftButton);
        QTest::mouseClick(c.Checked(0), Qt::LeftButton);
        QCOMPARE(c.Switches(), (CategorySwitches{false, false, false, false}));
        c.ToggleCategory(4);
        c.ToggleCategory(-1);
        QCOMPARE(c.Switches(), (CategorySwitches{false, false, false, false}));

        // All off: START clears and resets, then returns without scanning.
        QTest::mouseClick(Button(w, "cmdStart"), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(w.Results().RowCount(), 0);
        QCOMPARE(Text(w, "labTotalScan"), QStringLiteral("0"));
        QCOMPARE(Text(w, "labFilesAmount"), QStringLiteral("0"));
        QVERIFY(Text(w, "labScanningFileName").isEmpty());
        QVERIFY(Button(w, "cmdStart")->isEnabled());
    }

    void wholeScanWithTheDiskWalker() {
        QTemporaryDir drive;
        QDir(drive.path()).mkpath("sub/deeper");
        for (const char* name : {"anal.txt", "sub/essex.txt", "sub/deeper/bigpimp.gif", "class.png",
                                 "canal.txt", "sub/Adult.TXT"}) {
            Touch(drive.path() + "/" + name);
        }
        ListedHistory history;
        history.items = {
            MakeFinding("http://site.example/", "Web Page", "site", "http://site.example/", true),
            MakeFinding("http://plain.example/", "Web Page", "word", "http://plain.example/")};
        DiskWalker walker(SystemFolders{});
        TestDrives drives({drive.path().toStdString()});
        Accept();
        frmMain w(Services({&history, nullptr, &walker, &drives}));
        w.Load();
        w.show();
        QTest::mouseClick(Button(w, "cmdStart"), Qt::LeftButton);
        QCoreApplication::processEvents();

        QCOMPARE(Text(w, "labScanningFileName"), QStringLiteral("Scan Completed"));
        QVERIFY(Child<QLabel>(w, "labScanningFileName")->font().bold());
        QVERIFY(Text(w, "labScaningPath").isEmpty());
        QCOMPARE(Text(w, "labTotalScan"), QStringLiteral(" 6"));
        QCOMPARE(Text(w, "labFilesAmount"), QStringLiteral(" 6"));
        auto* bar = Child<QProgressBar>(w, "ProgressBar1");
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(Button(w, "cmdStart")->isEnabled() && !Button(w, "cmdStop")->isEnabled());
        // The hints went at START and stay away; Label1 keeps its own tooltip.
        QVERIFY(Child<QWidget>(w, "lvFileList")->toolTip().isEmpty());
        QCOMPARE(Child<QWidget>(w, "Label1")->toolTip(), kDesignTip);

        auto* view = Child<QTreeView>(w, "lvFileList");
        QAbstractItemModel* m = view->model();
        QCOMPARE(m->rowCount(), 6);
        QCOMPARE(m->data(m->index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
        QVERIFY(!m->data(m->index(0, 1), Qt::ForegroundRole).isValid());
        QVERIFY(!m->data(m->index(1, 0), Qt::ForegroundRole).isValid());
        QStringList files;
        for (int r = 2; r < 6; ++r)
            files << m->data(m->index(r, 0)).toString() + "=" + m->data(m->index(r, 2)).toString();
        files.sort();
        QCOMPARE(files, (QStringList{"Adult.TXT=adult", "anal.txt=anal", "bigpimp.gif=pimp",
                                     "essex.txt=sex"}));
    }

    void stopDuringAScanAndCloseDuringAScan() {
        EndlessDrive endless;
        TestDrives drives({"/"});
        Accept();
        frmMain w(Services({nullptr, nullptr, &endless, &drives}));
        w.Load();
        w.show();
        using Clock = std::chrono::steady_clock;
        Clock::time_point stopAt{};
        QTimer::singleShot(100, [&] {
            QVERIFY(Button(w, "cmdStop")->isEnabled());
            stopAt = Clock::now();
            QTest::mouseClick(Button(w, "cmdStop"), Qt::LeftButton);
        });
        QTest::mouseClick(Button(w, "cmdStart"), Qt::LeftButton);
        const auto unwound = Clock::now() - stopAt;
        QVERIFY(endless.examined > 0 && endless.examined < 50'000'000);
        QVERIFY2(unwound < std::chrono::seconds(1), "STOP must end the scan promptly");
        QCoreApplication::processEvents();
        QCOMPARE(Text(w, "labScanningFileName"), QStringLiteral("Scan stopped by user"));
        QVERIFY(Button(w, "cmdStart")->isEnabled() && !Button(w, "cmdStop")->isEnabled());
        QVERIFY(w.isVisible());

        // Closing during a scan stops it; the window closes once the scan has unwound.
        bool visibleAfterClose = false;
        QTimer::singleShot(50, [&] {
            w.close();
            visibleAfterClose = w.isVisible();
        });
        QTest::mouseClick(Button(w, "cmdStart"), Qt::LeftButton);
        QVERIFY(visibleAfterClose);
        QTRY_VERIFY(!w.isVisible());
    }

    void pumpingIsCheap() {
        Accept();
        frmMain w(Services());
        w.Load();
        QtScanDisplay& d = w.Display();
        const auto begin = std::chrono::steady_clock::now();
        const std::uint64_t before = d.EventPasses();
        for (int i = 0; i < 1'000'000; ++i) {
            d.SetFileText("name");
            d.PumpMessages();
        }
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - begin)
                            .count();
        const std::uint64_t passes = d.EventPasses() - before;
        QVERIFY2(passes <= static_cast<std::uint64_t>(ms / 10 + 2),
                 qPrintable(QStringLiteral("%1 event passes in %2 ms").arg(passes).arg(ms)));
        // A phase boundary is handled at once.
        d.SetProgressMax(10);
        d.PumpMessages();
        QCOMPARE(d.EventPasses() - before, passes + 1);
        // A value outside the bar's range is not applied.
        d.SetProgressMin(0);
        d.SetProgressValue(7);
        d.SetProgressValue(11);
        d.SetProgressValue(-1);
        QCOMPARE(d.ProgressValue(), 7.0f);
        d.Refresh();
        QCOMPARE(Child<QProgressBar>(w, "ProgressBar1")->value(), 7);
    }

    void sortingAndTheFirstColumn() {
        Accept();
        frmMain w(Services());
        w.Load();
        w.show();
        ScanController& c = w.Controller();
        const char* rows[][3] = {{"b.txt", "Text", "sex"},
                                 {"A.jpg", "Picture", "anal"},
                                 {"c.doc", "Document", "x"},
                                 {"a2.txt", "Text", "pimp"},
                                 {"e", "", "y"},
                                 {"f", "", "z"},
                                 {"g", "", "z"},
                                 {"h", "", "z"}};
        for (auto& r : rows) c.AddFinding(MakeFinding(r[0], r[1], r[2], r[0]));
        auto* view = Child<QTreeView>(w, "lvFileList");
        const TwipScale& s = w.Scale();
        const double third = s.Twips(view->header()->sectionSize(2));
        QCOMPARE(view->header()->sectionSize(0), s.Px(7005 - 1000 - third - 10));
        c.AddFinding(MakeFinding("i", "", "z", "i"));  // the ninth row narrows column 1
        QCOMPARE(view->header()->sectionSize(0), s.Px(7005 - 1000 - third - 10 - 280));
        w.Display().Refresh();

        QHeaderView* header = view->header();
        auto clickHeader = [&](int section) {
            const int x = header->sectionViewportPosition(section) + 5;
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
        };
        auto column = [&](int col) {
            QStringList out;
            for (int r = 0; r < 4; ++r) out << view->model()->index(r, col).data().toString();
            return out;
        };
        clickHeader(1);  // first click on "Type": descending
        QCOMPARE(column(1), (QStringList{"Text", "Text", "Picture", "Document"}));
        QCOMPARE(column(0).mid(0, 2), (QStringList{"b.txt", "a2.txt"}));  // ties keep found order
        clickHeader(0);  // a click on another column flips the one order: ascending
        QCOMPARE(column(0), (QStringList{"A.jpg", "a2.txt", "b.txt", "c.doc"}));
        QVERIFY(w.Results().Sorted());
        clickHeader(0);
        QCOMPARE(w.Results().SortOrder(), Qt::DescendingOrder);
        QCOMPARE(view->model()->index(0, 0).data().toString(), QStringLiteral("i"));
    }

    void previewOpensTheSelectedTargetAsFound() {
        Accept();
        frmMain w(Services());
        w.Load();
        w.show();
        auto* view = Child<QTreeView>(w, "lvFileList");
        auto doubleClickRow = [&](int row) {
            const QRect r = view->visualRect(view->model()->index(row, 0));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, r.center());
        };
        w.Results().PreviewSelected();  // empty list: nothing
        w.Controller().AddFinding(
            MakeFinding("My File.TXT", "Text", "sex", "/Tmp/Dir/My File.TXT"));
        w.Controller().AddFinding(MakeFinding("no target", "", "x", ""));
        w.Controller().AddFinding(
            MakeFinding("http://Example.com/A", "", "x", "http://Example.com/A?Q=1"));
        w.Display().Refresh();
        w.Results().PreviewSelected();  // nothing selected: nothing
        QVERIFY(previews_.empty());

        doubleClickRow(0);
        doubleClickRow(1);
        doubleClickRow(2);
        QCOMPARE(previews_,
                 (std::vector<QString>{"/Tmp/Dir/My File.TXT", "http://Example.com/A?Q=1"}));
    }

    void previewPlanAndBrowserSize() {
        const PreviewPlan file = PlanPreview(QStringLiteral("/home/u/Down loads/A#1.html"), false);
        QVERIFY(file.localFile && !file.javascript);
        QCOMPARE(file.url.toLocalFile(), QStringLiteral("/home/u/Down loads/A#1.html"));
        const PreviewPlan web = PlanPreview(QStringLiteral("http://Example.com/Path?X=1"), false);
        QVERIFY(!web.localFile && web.javascript);
        QCOMPARE(web.url.toString(),
                 QStringLiteral("http://example.com/Path?X=1"));  // host case is not kept
        QVERIFY(!PlanPreview(QStringLiteral("http://example.com/"), true).javascript);
        QVERIFY(!PlanPreview(QStringLiteral("file:///etc/x.html"), false).javascript);

        const BrowserSize normal = BrowserSizeFor(7785, 8955);
        QCOMPARE(*normal.width, 7625.0);
        QCOMPARE(*normal.height, 8595.0);
        const BrowserSize tiny = BrowserSizeFor(150, 400);
        QVERIFY(!tiny.width && *tiny.height == 40.0);
    }

    void helpAndProductPage() {
        Accept();
        const QString exeDir = settingsDir_.path() + "/bin";
        QDir().mkpath(exeDir);
        QDir().mkpath(settingsDir_.path() + "/share/zentrova");
        Touch(settingsDir_.path() + "/share/zentrova/help.html");
        MainWindowServices services = Services();
        services.executableDir = exeDir;
        frmMain w(std::move(services));
        w.Load();
        w.show();
        QTest::mouseClick(Button(w, "cmdHelp"), Qt::LeftButton);
        Touch(exeDir + "/help.html");
        QTest::mouseClick(Button(w, "cmdHelp"), Qt::LeftButton);
        QTest::mouseClick(Button(w, "cmdBuy"), Qt::LeftButton);
        QCOMPARE(opened_.size(), std::size_t{3});
        QCOMPARE(opened_[0],
                 QUrl::fromLocalFile(settingsDir_.path() + "/share/zentrova/help.html"));
        QCOMPARE(opened_[1], QUrl::fromLocalFile(exeDir + "/help.html"));
        QCOMPARE(opened_[2].toString(), QStringLiteral("http://") + build::kOwnSiteHost +
                                            QStringLiteral("/cleanintro.htm"));
    }
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
