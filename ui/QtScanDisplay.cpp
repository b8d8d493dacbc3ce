#include "QtScanDisplay.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "ResultsModel.h"

namespace zentrova::ui {
namespace {

QString FromBytes(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

void SetBold(QLabel* label, bool bold) {
    if (!label || label->font().bold() == bold) return;
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
}

void SetText(QLabel* label, const QString& text) {
    if (label && label->text() != text) label->setText(text);
}

QString CounterCaption(bool isCount, std::int64_t count, const std::string& caption) {
    return isCount ? QStringLiteral(" %1").arg(count) : FromBytes(caption);
}

int BarUnits(float value) {
    return static_cast<int>(std::lround(value));
}

}  // namespace

QtScanDisplay::QtScanDisplay(Controls controls, QObject* parent)
    : QObject(parent), c_(std::move(controls)) {}

void QtScanDisplay::Changed() {
    dirty_ = true;
    // Outside a scan nobody pumps: let the event loop refresh once, however many changes.
    if (!refreshPosted_) {
        refreshPosted_ = true;
        QMetaObject::invokeMethod(this, &QtScanDisplay::Refresh, Qt::QueuedConnection);
    }
}

void QtScanDisplay::SetPathText(std::string_view text) {
    pathText_.assign(text);
    Changed();
}

void QtScanDisplay::SetPathBold(bool bold) {
    pathBold_ = bold;
    Changed();
}

void QtScanDisplay::SetFileText(std::string_view text) {
    fileText_.assign(text);
    Changed();
}

void QtScanDisplay::SetFileBold(bool bold) {
    fileBold_ = bold;
    Changed();
}

void QtScanDisplay::ShowScannedCount(std::int64_t count) {
    scannedCount_ = count;
    scannedIsCount_ = true;
    Changed();
}

void QtScanDisplay::ShowHitCount(std::int64_t count) {
    hitsCount_ = count;
    hitsIsCount_ = true;
    Changed();
}

void QtScanDisplay::ResetCounterCaptions() {
    scannedIsCount_ = hitsIsCount_ = false;
    scannedCaption_ = hitsCaption_ = "0";
    Changed();
}

void QtScanDisplay::SetProgressMin(float value) {
    min_ = value;
    if (value_ < min_) value_ = min_;
    barTouched_ = true;
    Changed();
}

void QtScanDisplay::SetProgressMax(float value) {
    max_ = value;
    if (value_ > max_) value_ = max_;
    barTouched_ = true;
    pumpNow_ = true;
    Changed();
}

void QtScanDisplay::SetProgressValue(float value) {
    if (value < min_ || value > max_) return;  // the bar keeps its previous value
    value_ = value;
    barTouched_ = true;
    Changed();
}

void QtScanDisplay::PumpMessages() {
    const auto now = std::chrono::steady_clock::now();
    if (!pumpNow_ && now - lastPump_ < kPumpInterval) return;
    pumpNow_ = false;
    Refresh();
    ++eventPasses_;
    QCoreApplication::processEvents();
    lastPump_ = std::chrono::steady_clock::now();
}

void QtScanDisplay::SetBusyTimerEnabled(bool enabled) {
    if (c_.timer2) {
        if (enabled)
            c_.timer2->start();
        else
            c_.timer2->stop();
    }
    pumpNow_ = true;
}

bool QtScanDisplay::BusyTimerEnabled() const {
    return c_.timer2 && c_.timer2->isActive();
}

void QtScanDisplay::SetStartEnabled(bool enabled) {
    if (c_.start) c_.start->setEnabled(enabled);
    pumpNow_ = true;
}

void QtScanDisplay::SetStopEnabled(bool enabled) {
    if (c_.stop) c_.stop->setEnabled(enabled);
    pumpNow_ = true;
}

void QtScanDisplay::ShowStartHints(bool on) {
    if (c_.showStartHints) c_.showStartHints(on);
}

void QtScanDisplay::Refresh() {
    refreshPosted_ = false;
    if (c_.rows) c_.rows->FlushPending();
    if (!dirty_) return;
    dirty_ = false;
    SetBold(c_.path, pathBold_);
    SetText(c_.path, FromBytes(pathText_));
    SetBold(c_.file, fileBold_);
    SetText(c_.file, FromBytes(fileText_));
    if (scannedIsCount_ || !scannedCaption_.empty()) {
        SetText(c_.scanned, CounterCaption(scannedIsCount_, scannedCount_, scannedCaption_));
    }
    if (hitsIsCount_ || !hitsCaption_.empty()) {
        SetText(c_.hits, CounterCaption(hitsIsCount_, hitsCount_, hitsCaption_));
    }
    if (c_.bar && barTouched_) {
        // QProgressBar resets itself when the value leaves a new range; set both at once.
        c_.bar->setRange(BarUnits(min_), std::max(BarUnits(min_), BarUnits(max_)));
        c_.bar->setValue(BarUnits(value_));
    }
}

}  // namespace zentrova::ui
