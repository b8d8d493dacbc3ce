#include "QtResultsList.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyle>
#include <QTreeView>
#include <algorithm>

namespace zentrova::ui {

QtResultsList::QtResultsList(QTreeView* view, ResultsModel* model, TwipScale scale,
                             double listWidthTwips, PreviewOpener preview, QObject* parent)
    : QObject(parent),
      view_(view),
      model_(model),
      scale_(scale),
      listWidthTwips_(listWidthTwips),
      preview_(std::move(preview)) {
    view_->setModel(model_);
    view_->setRootIsDecorated(false);
    view_->setItemsExpandable(false);
    view_->setUniformRowHeights(true);  // keeps layout cheap for long lists
    view_->setAllColumnsShowFocus(true);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView* header = view_->header();
    header->setStretchLastSection(false);
    header->setSectionsClickable(true);
    header->setSectionResizeMode(QHeaderView::Interactive);
    connect(header, &QHeaderView::sectionClicked, this, &QtResultsList::ColumnClick);
    connect(view_, &QTreeView::doubleClicked, this, [this] { PreviewSelected(); });
}

void QtResultsList::ClearRows() {
    model_->Clear();
}

void QtResultsList::AddRow(const Finding& finding) {
    model_->Append(finding);
}

void QtResultsList::SetRowRed(int row) {
    model_->SetRed(row);
}

int QtResultsList::RowCount() const {
    return model_->Count();
}

double QtResultsList::ColumnWidth(int column) const {
    if (column < 0 || column >= ResultsModel::kColumnCount) return 0;
    const int px = view_->header()->sectionSize(column);
    // The user may have dragged the divider since the width was set.
    return px == widthPx_[column] ? widthTwips_[column] : scale_.Twips(px);
}

void QtResultsList::SetColumnWidth(int column, double twips) {
    if (column < 0 || column >= ResultsModel::kColumnCount || twips < 0) return;
    widthTwips_[column] = twips;
    widthPx_[column] = scale_.Px(twips);
    if (view_->header()->sectionSize(column) != widthPx_[column]) {
        view_->header()->resizeSection(column, widthPx_[column]);
    }
}

void QtResultsList::SetUpColumns() {
    view_->header()->setDefaultSectionSize(scale_.Px(kDefaultColumnTwips));
    for (int c = 0; c < ResultsModel::kColumnCount; ++c) SetColumnWidth(c, kDefaultColumnTwips);
    SetColumnWidth(1, kTypeColumnTwips);
    // A new column is wide enough for its own bold header, whatever the desktop's font.
    QFont bold = view_->header()->font();
    bold.setWeight(QFont::Bold);
    const QString header = model_->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString();
    const int needPx = QFontMetrics(bold).horizontalAdvance(header) +
                       view_->header()->style()->pixelMetric(QStyle::PM_HeaderMargin) * 4;
    SetColumnWidth(2, std::max(kDefaultColumnTwips, scale_.Twips(needPx)));
}

void QtResultsList::SetHeaderBold() {
    QHeaderView* header = view_->header();
    QFont font = header->font();
    font.setWeight(QFont::Bold);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    header->setFont(font);
}

void QtResultsList::ColumnClick(int column) {
    if (column < 0 || column >= ResultsModel::kColumnCount) return;
    sortColumn_ = column;
    sortOrder_ = sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    sorted_ = true;
    view_->header()->setSortIndicatorShown(true);
    view_->header()->setSortIndicator(sortColumn_, sortOrder_);
    model_->sort(sortColumn_, sortOrder_);
}

void QtResultsList::PreviewSelected() {
    if (model_->rowCount() == 0 || !view_->selectionModel()) return;
    const QModelIndexList selected = view_->selectionModel()->selectedRows();
    if (selected.isEmpty()) return;
    const std::string& target = model_->TargetAt(selected.front().row());
    // Opened exactly as found: on Linux a lower-cased path names another file, or none.
    if (target.empty() || !preview_) return;
    preview_(view_->window(),
             QString::fromUtf8(target.data(), static_cast<qsizetype>(target.size())));
}

}  // namespace zentrova::ui
