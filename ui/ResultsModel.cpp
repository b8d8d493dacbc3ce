#include "ResultsModel.h"

#include <QColor>
#include <algorithm>

namespace zentrova::ui {

namespace {
QString FromBytes(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
}  // namespace

ResultsModel::ResultsModel(QObject* parent) : QAbstractTableModel(parent) {}

int ResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int ResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= kColumnCount) {
        return {};
    }
    const Row& row = rows_[order_[index.row()]];
    if (role == Qt::DisplayRole) return row.texts[index.column()];
    // Only the first column of a site hit is red, as on the original list control.
    if (role == Qt::ForegroundRole && row.red && index.column() == 0) return QColor(255, 0, 0);
    return {};
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case 0:
            return QStringLiteral("URL(File Name)");
        case 1:
            return QStringLiteral("Type");
        case 2:
            return QStringLiteral("Questionable Content");
        default:
            return {};
    }
}

void ResultsModel::Clear() {
    beginResetModel();
    rows_.clear();
    order_.clear();
    endResetModel();
}

void ResultsModel::Append(const Finding& finding) {
    Row row;
    row.texts[0] = FromBytes(finding.Text);
    row.texts[1] = FromBytes(finding.TypeText);
    row.texts[2] = FromBytes(finding.MatchedWord);
    row.target = finding.PreviewTarget;
    rows_.push_back(std::move(row));
}

int ResultsModel::ViewRowOf(int row) const {
    if (row < static_cast<int>(order_.size()) && order_[row] == row) return row;
    const auto it = std::find(order_.begin(), order_.end(), row);
    return it == order_.end() ? -1 : static_cast<int>(it - order_.begin());
}

void ResultsModel::SetRed(int row) {
    if (row < 0 || row >= Count()) return;
    rows_[row].red = true;
    const int viewRow = ViewRowOf(row);
    if (viewRow >= 0) emit dataChanged(index(viewRow, 0), index(viewRow, 0), {Qt::ForegroundRole});
}

void ResultsModel::FlushPending() {
    const int shown = static_cast<int>(order_.size());
    if (shown == Count()) return;
    beginInsertRows(QModelIndex(), shown, Count() - 1);
    for (int i = shown; i < Count(); ++i) order_.push_back(i);
    endInsertRows();
}

void ResultsModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= kColumnCount) return;
    FlushPending();
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> rowsBefore;
    rowsBefore.reserve(before.size());
    for (const QModelIndex& idx : before) rowsBefore.push_back(order_[idx.row()]);

    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        const int c =
            QString::compare(rows_[a].texts[column], rows_[b].texts[column], Qt::CaseInsensitive);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });

    std::vector<int> viewRowOf(rows_.size());
    for (std::size_t v = 0; v < order_.size(); ++v) viewRowOf[order_[v]] = static_cast<int>(v);
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        after.push_back(index(viewRowOf[rowsBefore[i]], before[i].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

const std::string& ResultsModel::TargetAt(int viewRow) const {
    return rows_[order_[viewRow]].target;
}

QString ResultsModel::TextAt(int viewRow, int column) const {
    return rows_[order_[viewRow]].texts[column];
}

bool ResultsModel::RedAt(int viewRow) const {
    return rows_[order_[viewRow]].red;
}

}  // namespace zentrova::ui
