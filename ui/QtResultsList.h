#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <functional>

#include "ResultsModel.h"
#include "ScanDisplay.h"
#include "Twips.h"

class QTreeView;
class QWidget;

namespace zentrova::ui {

// Opens the modal preview on one target and returns when the user has closed it.
using PreviewOpener = std::function<void(QWidget* parent, const QString& target)>;

// lvFileList: the row operations the scan controller calls, the column widths in twips,
// sorting on a header click and the preview on a double-click.
class QtResultsList : public QObject, public ResultsList {
    Q_OBJECT
  public:
    static constexpr double kTypeColumnTwips = 1000;
    static constexpr double kDefaultColumnTwips = 1440;  // a new column's width: one inch

    QtResultsList(QTreeView* view, ResultsModel* model, TwipScale scale, double listWidthTwips,
                  PreviewOpener preview, QObject* parent = nullptr);

    void ClearRows() override;
    void AddRow(const Finding& finding) override;
    void SetRowRed(int row) override;
    int RowCount() const override;
    double ListWidth() const override { return listWidthTwips_; }
    double ColumnWidth(int column) const override;
    // A negative width is not applied.
    void SetColumnWidth(int column, double twips) override;

    void SetUpColumns();   // three columns at the default width, then "Type" at 1000 twips
    void SetHeaderBold();  // the header's own font at weight 700, plain otherwise

    // One sort order for the whole list: every header click flips it, whichever column.
    void ColumnClick(int column);
    void PreviewSelected();

    bool Sorted() const { return sorted_; }
    int SortColumn() const { return sortColumn_; }
    Qt::SortOrder SortOrder() const { return sortOrder_; }

  private:
    QTreeView* view_;
    ResultsModel* model_;
    TwipScale scale_;
    double listWidthTwips_;
    PreviewOpener preview_;
    std::array<double, ResultsModel::kColumnCount> widthTwips_{};
    std::array<int, ResultsModel::kColumnCount> widthPx_{};
    bool sorted_ = false;
    int sortColumn_ = 0;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

}  // namespace zentrova::ui
