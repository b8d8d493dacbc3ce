#pragma once

#include <QObject>
#include <QString>
#include <QWidget>
#include <array>

#include "Category.h"
#include "Twips.h"

namespace zentrova::ui {

// One picture box of the "Scan for :" row: a drawn sunken check box, ticked or empty,
// followed by the category's label in black on white, on the window-background colour.
class CategoryPicture : public QWidget {
    Q_OBJECT
  public:
    CategoryPicture(bool ticked, const QString& label, QSize bitmap, QWidget* parent);

    bool Ticked() const { return ticked_; }
    QString Label() const { return label_; }

  signals:
    void clicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    bool ticked_;
    QString label_;
    QSize bitmap_;
    bool pressed_ = false;
};

// The four category check boxes on the Report frame (picFunChecked / picFunUnchecked) and
// the switches they stand for. For each category exactly one of its two pictures is shown.
class CategorySelector : public QObject {
    Q_OBJECT
  public:
    CategorySelector(QWidget* frame, const TwipScale& scale, QObject* parent = nullptr);

    // Porn on, the other three off; each unchecked picture moves onto its checked one's place.
    void ResetCategories();
    // An index outside 0..3 is ignored.
    void ToggleCategory(int index);
    const CategorySwitches& Switches() const { return switches_; }

    CategoryPicture* Checked(int index) const { return checked_[index]; }
    CategoryPicture* Unchecked(int index) const { return unchecked_[index]; }

  private:
    void ReadSwitches();

    std::array<CategoryPicture*, kCategoryCount> checked_{};
    std::array<CategoryPicture*, kCategoryCount> unchecked_{};
    CategorySwitches switches_{};
};

}  // namespace zentrova::ui
