#pragma once

#include <QString>
#include <QWidget>

namespace zentrova::ui {

// A captioned frame drawn the classic way: an etched rectangle whose top edge runs through the
// middle of the caption. Children keep the positions they are given, measured from the
// frame's own top-left corner, caption area included.
class ReportFrame : public QWidget {
    Q_OBJECT
  public:
    ReportFrame(const QString& caption, QWidget* parent);
    QString Caption() const { return caption_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString caption_;
};

}  // namespace zentrova::ui
