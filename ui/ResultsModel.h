#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <string>
#include <vector>

#include "Finding.h"

namespace zentrova::ui {

// The rows of the results list. Rows added during a scan wait in a pending batch and enter
// the view together (one beginInsertRows per batch) when FlushPending runs, so a burst of
// findings costs one layout, not one per row. Row numbers given to SetRed are insertion
// numbers; the view's order is a permutation of them that Sort rearranges.
class ResultsModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    static constexpr int kColumnCount = 3;

    explicit ResultsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Stable: rows with equal texts keep the order in which they were found. Texts compare
    // without regard to letter case.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    void Clear();
    void Append(const Finding& finding);
    void SetRed(int row);
    int Count() const { return static_cast<int>(rows_.size()); }  // pending rows included
    void FlushPending();

    // For the view row `viewRow`.
    const std::string& TargetAt(int viewRow) const;
    QString TextAt(int viewRow, int column) const;
    bool RedAt(int viewRow) const;

  private:
    struct Row {
        QString texts[kColumnCount];
        std::string target;
        bool red = false;
    };
    int ViewRowOf(int row) const;

    std::vector<Row> rows_;   // in the order found
    std::vector<int> order_;  // view row -> index into rows_; shorter than rows_ while pending
};

}  // namespace zentrova::ui
