#include "platform/windows/tag_list.h"

#include <QPainter>
#include <QPixmap>

namespace ptl {

int TagList::toggle(std::int64_t position) {
  if (m_file.reget(position) != Level::Benign)
    return -1;
  const FileDesc& d = m_file.desc();
  bool tagged = std::get<std::int64_t>(getField(d, m_file.buffer(), m_flag)) == 1;
  setField(d, m_file.buffer(), m_flag, std::int64_t{tagged ? 0 : 1});
  return m_file.update() == Level::Benign ? (tagged ? 0 : 1) : -1;
}

Level TagList::setAll(BYTE flag) {
  if (m_file.useFile() != Level::Benign)
    return Level::Notify;
  Table& table = m_file.table();
  const FileDesc& d = table.desc();
  Transaction tx(table.db());
  if (!tx.began()) {
    ErrorHandler::Context c;
    c.file = m_file.name();
    c.errorText = tx.began().text;
    return m_file.errors().report(Msg::AbortTransaction, c);
  }
  // Positions first, then the writes: the reading never meets a record it has just written.
  std::vector<std::pair<std::int64_t, std::vector<char>>> records;
  Cursor c(table, -1);
  std::vector<char> rec(d.recordSize);
  DbResult read;
  while ((read = c.next(rec.data())))
    records.emplace_back(c.position(), rec);
  if (read.status != DbStatus::NotFound) {
    // Records that could not be read would keep their flags: tag none of them.
    ErrorHandler::Context ctx;
    ctx.file = m_file.name();
    ctx.errorText = read.text;
    ctx.errorCode = read.code;
    return m_file.errors().report(Msg::GetFailed, ctx);
  }
  for (auto& [position, record] : records) {
    if (std::get<std::int64_t>(getField(d, record.data(), m_flag)) == flag)
      continue;
    setField(d, record.data(), m_flag, std::int64_t{flag});
    if (DbResult r = table.update(position, record.data()); !r) {
      ErrorHandler::Context ctx;
      ctx.file = m_file.name();
      ctx.errorText = r.text;
      return m_file.errors().report(Msg::PutFailed, ctx); // the guard rolls everything back
    }
  }
  if (DbResult r = tx.commit(); !r) {
    ErrorHandler::Context ctx;
    ctx.file = m_file.name();
    ctx.errorText = r.text;
    return m_file.errors().report(Msg::PutFailed, ctx);
  }
  return Level::Benign;
}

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
  model->setColumnIcon(
      column, [&desc, flagField, tick = tagIcon(true), cross = tagIcon(false)](const void* record) {
        // Only a stored 1 is a tag; any other value shows the cross.
        return std::get<std::int64_t>(getField(desc, record, flagField)) == 1 ? tick : cross;
      });
}

} // namespace ptl
