#include "CategorySelector.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace zentrova::ui {
namespace {

struct PictureDesign {
    const char* label;
    double left, top, width, height;      // picFunChecked, twips in the frame
    double uLeft, uTop, uWidth, uHeight;  // picFunUnchecked as designed
    int bitmapW, uBitmapW, bitmapH;       // pixels at 96 DPI
};

constexpr PictureDesign kDesign[kCategoryCount] = {
    {"Porn", 1020, 1110, 855, 225, 1020, 1680, 855, 225, 43, 42, 14},
    {"Violence", 2160, 1110, 1185, 225, 2160, 1680, 1125, 225, 61, 61, 14},
    {"Gambling", 3480, 1110, 1215, 225, 3480, 1680, 1035, 225, 64, 64, 15},
    {"Drugs", 4770, 1110, 855, 225, 4740, 1710, 915, 225, 48, 48, 15},
};

}  // namespace

CategoryPicture::CategoryPicture(bool ticked, const QString& label, QSize bitmap, QWidget* parent)
    : QWidget(parent), ticked_(ticked), label_(label), bitmap_(bitmap) {
    setAutoFillBackground(true);  // the window-background colour, no border
    setCursor(Qt::PointingHandCursor);
}

void CategoryPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect bitmap(QPoint(0, 0), bitmap_.boundedTo(size()));
    p.fillRect(bitmap, Qt::white);

    const int box = std::min(bitmap.height() - 1, bitmap.height() * 13 / 14);
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = QRect(0, (bitmap.height() - box) / 2, box, box);
    option.state = QStyle::State_Enabled | (ticked_ ? QStyle::State_On : QStyle::State_Off);
    option.palette.setColor(QPalette::Base, Qt::white);
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &p, this);

    p.setPen(Qt::black);
    const QRect text = bitmap.adjusted(box + box / 4 + 1, 0, 0, 0);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label_);
}

void CategoryPicture::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
}

void CategoryPicture::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click) emit clicked();
}

CategorySelector::CategorySelector(QWidget* frame, const TwipScale& scale, QObject* parent)
    : QObject(parent) {
    for (int i = 0; i < static_cast<int>(kCategoryCount); ++i) {
        const PictureDesign& d = kDesign[i];
        const QString label = QString::fromLatin1(d.label);
        checked_[i] = new CategoryPicture(
            true, label, QSize(scale.ScaledPx(d.bitmapW), scale.ScaledPx(d.bitmapH)), frame);
        checked_[i]->setObjectName(QStringLiteral("picFunChecked%1").arg(i));
        checked_[i]->setGeometry(scale.Rect(d.left, d.top, d.width, d.height));
        unchecked_[i] = new CategoryPicture(
            false, label, QSize(scale.ScaledPx(d.uBitmapW), scale.ScaledPx(d.bitmapH)), frame);
        unchecked_[i]->setObjectName(QStringLiteral("picFunUnchecked%1").arg(i));
        unchecked_[i]->setGeometry(scale.Rect(d.uLeft, d.uTop, d.uWidth, d.uHeight));
        connect(checked_[i], &CategoryPicture::clicked, this, [this, i] { ToggleCategory(i); });
        connect(unchecked_[i], &CategoryPicture::clicked, this, [this, i] { ToggleCategory(i); });
    }
}

void CategorySelector::ResetCategories() {
    for (std::size_t i = 0; i < kCategoryCount; ++i) {
        checked_[i]->setVisible(i == 0);
        unchecked_[i]->setVisible(i != 0);
        unchecked_[i]->setGeometry(checked_[i]->geometry());
    }
    switches_ = {true, false, false, false};
}

void CategorySelector::ToggleCategory(int index) {
    if (index < 0 || index >= static_cast<int>(kCategoryCount)) return;
    // isHidden, not isVisible: the answer must not depend on whether the window is shown yet.
    const bool on = !checked_[index]->isHidden();
    checked_[index]->setVisible(!on);
    unchecked_[index]->setVisible(on);
    ReadSwitches();
}

void CategorySelector::ReadSwitches() {
    for (std::size_t j = 0; j < kCategoryCount; ++j) switches_[j] = !checked_[j]->isHidden();
}

}  // namespace zentrova::ui
