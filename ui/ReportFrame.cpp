#include "ReportFrame.h"

#include <QPainter>

namespace zentrova::ui {

ReportFrame::ReportFrame(const QString& caption, QWidget* parent)
    : QWidget(parent), caption_(caption) {
    setAccessibleName(caption);
}

void ReportFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QFontMetrics fm(font());
    const int mid = fm.height() / 2;
    const QRect box = rect().adjusted(0, mid, -1, -1);
    const QColor dark = palette().color(QPalette::Mid);
    const QColor light = palette().color(QPalette::Light);
    p.setPen(dark);
    p.drawRect(box.adjusted(0, 0, -1, -1));
    p.setPen(light);
    p.drawRect(box.adjusted(1, 1, 0, 0));

    const int left = fm.averageCharWidth();
    const QRect text(left, 0, fm.horizontalAdvance(caption_) + 4, fm.height());
    p.fillRect(text, palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(text, Qt::AlignCenter, caption_);
}

}  // namespace zentrova::ui
