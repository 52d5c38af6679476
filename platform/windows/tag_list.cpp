/*
 * Draws the tick and cross as 16-pixel icons and puts them on a list column through the model's
 * per-record icon callback. The field overload turns the stored flag into a predicate and passes
 * it on.
 */
#include "platform/windows/tag_list.h"

#include <QPainter>
#include <QPixmap>

namespace ptl {

QIcon tagIcon(bool tick) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  if (tick) {
    p.setPen(QPen(QColor(0, 128, 0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF points[] = {{3.0, 8.5}, {6.5, 12.0}, {13.0, 4.0}};
    p.drawPolyline(points, 3);
  } else {
    p.setPen(QPen(QColor(200, 0, 0), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
  }
  return QIcon(pm);
}

void showTagIcons(RecordListModel* model, int column, int flagField) {
  const FileDesc& desc = model->file().desc();
  // Only a stored 1 is a tag; any other value shows the cross.
  showTagIcons(model, column, [&desc, flagField](const void* record) {
    return std::get<std::int64_t>(getField(desc, record, flagField)) == 1;
  });
}

void showTagIcons(RecordListModel* model, int column, std::function<bool(const void*)> tagged) {
  // Both icons are drawn once, here, and the right one is returned for each row.
  model->setColumnIcon(column, [tagged = std::move(tagged), tick = tagIcon(true),
                                cross = tagIcon(false)](const void* record) {
    return tagged(record) ? tick : cross;
  });
}

} // namespace ptl
