#pragma once
// A figure shown beside a form or a list (a total, an amount with its unit): never narrower than
// its text, nor than the widest text it is meant to show, in the font it has now - the user's
// window font and size, whenever they come.

#include <QLabel>

namespace ptl {

class FigureLabel : public QLabel {
public:
  // `widest`: a text as wide as the widest the label shows ("00,000.0000 x 00000").
  FigureLabel(const QString& widest, QWidget* parent = nullptr);

  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

private:
  QString m_widest;
};

} // namespace ptl
