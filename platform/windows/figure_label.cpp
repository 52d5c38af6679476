#include "platform/windows/figure_label.h"

#include <algorithm>

namespace ptl {

FigureLabel::FigureLabel(const QString& widest, QWidget* parent)
    : QLabel(parent), m_widest(widest) {}

QSize FigureLabel::minimumSizeHint() const {
  // Measured each time: the font may have changed since the label was made, and the text with it.
  const QFontMetrics metrics = fontMetrics();
  const int words =
      std::max(metrics.horizontalAdvance(m_widest), metrics.horizontalAdvance(text()));
  const QMargins around = contentsMargins();
  // A label with a frame and no indent of its own keeps half an "x" from the edge it aligns to.
  const int inset = indent() >= 0      ? indent()
                    : frameWidth() > 0 ? metrics.horizontalAdvance(QLatin1Char('x')) / 2
                                       : 0;
  const int width =
      words + around.left() + around.right() + 2 * frameWidth() + 2 * margin() + inset + 2;
  return {width, QLabel::minimumSizeHint().height()};
}

QSize FigureLabel::sizeHint() const {
  return QLabel::sizeHint().expandedTo(minimumSizeHint());
}

} // namespace ptl
