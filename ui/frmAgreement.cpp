#include "frmAgreement.h"

#include "Resources.h"

#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

namespace zentrova::ui {

std::vector<QString> AgreementPieces() {
    EnsureResources();
    QFile file(QStringLiteral(":/zentrova/agreement.txt"));
    std::vector<QString> pieces;
    if (!file.open(QIODevice::ReadOnly)) return pieces;
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    for (const QString& line : text.split(QLatin1Char('\n'))) pieces.push_back(line);
    return pieces;
}

QString AgreementText() {
    const QString crlf = QStringLiteral("\r\n");
    const std::vector<QString> pieces = AgreementPieces();
    QString text;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        text += pieces[i] + crlf;
        if (i == 0) text += crlf;
    }
    return text;
}

frmAgreement::frmAgreement(const TwipScale& scale, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmAgreement"));
    setWindowTitle(QStringLiteral("Obrelle Agreement"));
    // The main window's font: the layout's scale was chosen so that captions fit in it.
    if (parent) setFont(parent->font());
    setFixedSize(scale.Size(5655, 3450));

    txtAgreement_ = new QPlainTextEdit(this);
    txtAgreement_->setObjectName(QStringLiteral("txtAgreement"));
    txtAgreement_->setGeometry(scale.Rect(60, 30, 5535, 2895));
    txtAgreement_->setReadOnly(true);
    txtAgreement_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtAgreement_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Load: the text box shows the joined pieces; CR LF is one line break on screen.
    txtAgreement_->setPlainText(
        AgreementText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    cmdAgree_ = new QPushButton(QStringLiteral("I agree and accept these terms"), this);
    cmdAgree_->setObjectName(QStringLiteral("cmdAgree"));
    cmdAgree_->setGeometry(scale.Rect(210, 2970, 2505, 435));
    cmdAgree_->setAutoDefault(false);
    cmdDisagree_ = new QPushButton(QStringLiteral("I reject these terms"), this);
    cmdDisagree_->setObjectName(QStringLiteral("cmdDisagree"));
    cmdDisagree_->setGeometry(scale.Rect(2790, 2970, 2505, 435));
    cmdDisagree_->setAutoDefault(false);

    connect(cmdAgree_, &QPushButton::clicked, this, [this] { done(Agreed); });
    connect(cmdDisagree_, &QPushButton::clicked, this, [this] { done(Disagreed); });
}

void frmAgreement::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    txtAgreement_->verticalScrollBar()->setValue(0);
}

}  // namespace zentrova::ui
