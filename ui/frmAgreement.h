#pragma once

#include <QDialog>
#include <QString>
#include <vector>

#include "Twips.h"

class QPlainTextEdit;
class QPushButton;

namespace zentrova::ui {

// The 18 pieces of the agreement text, in order (shipped as data/agreement.txt, one a line).
std::vector<QString> AgreementPieces();
// The pieces joined: the first followed by two CR LF pairs, every other one by one.
QString AgreementText();

// The license agreement, shown modally over the main window. exec() answers Agreed,
// Disagreed, or Closed when the close box (or Escape) dismissed it: that accepts nothing
// and rejects nothing.
class frmAgreement : public QDialog {
    Q_OBJECT
  public:
    enum Outcome { Closed = 0, Agreed = 1, Disagreed = 2 };

    explicit frmAgreement(const TwipScale& scale, QWidget* parent = nullptr);

    QPlainTextEdit* txtAgreement() const { return txtAgreement_; }
    QPushButton* cmdAgree() const { return cmdAgree_; }
    QPushButton* cmdDisagree() const { return cmdDisagree_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QPlainTextEdit* txtAgreement_;
    QPushButton* cmdAgree_;
    QPushButton* cmdDisagree_;
};

}  // namespace zentrova::ui
