#pragma once

#include <QRect>
#include <QSize>
#include <cmath>

namespace zentrova::ui {

// Layout is given in twips (1/1440 inch): 15 twips to a pixel at 96 dots per inch, more
// pixels on a screen with a higher logical DPI.
class TwipScale {
  public:
    explicit TwipScale(double dpi = 96.0) : dpi_(dpi > 0 ? dpi : 96.0) {}

    double Dpi() const { return dpi_; }
    int Px(double twips) const { return static_cast<int>(std::lround(twips * dpi_ / 1440.0)); }
    double Twips(int px) const { return px * 1440.0 / dpi_; }
    QRect Rect(double left, double top, double width, double height) const {
        return QRect(Px(left), Px(top), Px(width), Px(height));
    }
    QSize Size(double width, double height) const { return QSize(Px(width), Px(height)); }
    // Pixel sizes of bitmaps drawn for 96 DPI.
    int ScaledPx(int px96) const { return static_cast<int>(std::lround(px96 * dpi_ / 96.0)); }

  private:
    double dpi_;
};

}  // namespace zentrova::ui

#include <QFontMetrics>
#include <QString>
#include <initializer_list>

namespace zentrova::ui {

// A caption and the width (twips) it was designed to fit in the design font.
struct DesignCaption {
    QString text;
    double widthTwips;
    int extraPx = 0;  // room the control needs besides the text (a drawn check box)
};

// How much wider than designed the layout must be so that every caption fits in the given
// font: 1 when the font is no wider than the design font, at most 2.
inline double CaptionFitFactor(const QFontMetrics& metrics,
                               std::initializer_list<DesignCaption> captions) {
    double factor = 1.0;
    for (const DesignCaption& c : captions) {
        const double needed = metrics.horizontalAdvance(c.text) + c.extraPx + 2;
        const double designed = c.widthTwips / 15.0;
        if (designed > 0 && needed / designed > factor) factor = needed / designed;
    }
    return factor > 2.0 ? 2.0 : factor;
}

}  // namespace zentrova::ui
