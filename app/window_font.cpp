#include "app/window_font.h"

#include "app/window_font_settings.h"
#include "platform/framework/ini_manager.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QTableView>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace ptl {

namespace {

const char* const kMissing = "\n";
// Marks an entry or text widened for the user's font.
const char* const kWidened = "ptlWidenedForFont";
// The room an entry leaves beside its characters (its frame and margins).
constexpr int kEntryPadding = 16;

void fetchLong(IniManager& ini, const std::string& section, const char* key, LONG& value) {
  if (const std::optional<int> v = ini.readInt(section, key))
    value = *v;
}

// The sizes the font dialog offers, smallest and largest. A size beyond them (a settings file
// edited by hand, or damaged) would open every window larger than any screen.
std::pair<LONG, LONG> offeredSizes() {
  const QList<int> sizes = QFontDatabase::standardSizes();
  if (sizes.isEmpty())
    return {6, 72};
  const auto [least, most] = std::minmax_element(sizes.begin(), sizes.end());
  return {*least, *most};
}

bool offeredSize(LONG points) {
  const auto [least, most] = offeredSizes();
  return points >= least && points <= most;
}

} // namespace

QFont chosenFont(const QFont& own) {
  const AnyFontSettings& s = anyFont();
  QFont f = own;
  if (!s.fontName.empty())
    f.setFamily(QString::fromStdString(s.fontName));
  if (offeredSize(s.fontSize))
    f.setPointSize(static_cast<int>(s.fontSize));
  if (s.fontStyle >= 0) {
    // The style keeps the weight (100..900) and the italic flag (bit 4096).
    int weight = static_cast<int>(s.fontStyle & 0xfff);
    if (weight > 0)
      f.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
    f.setItalic((s.fontStyle & 4096) != 0);
  }
  return f;
}

void applyAnyFont(QWidget* window) {
  if (!window || anyFont().disable)
    return;
  const AnyFontSettings& s = anyFont();
  if (s.fontName.empty() && !offeredSize(s.fontSize) && s.fontStyle < 0)
    return;
  const QFont own = window->font();
  window->setFont(chosenFont(own));
  // Menus keep the system's size: a menu bar would otherwise take the window's font and grow.
  for (QMenuBar* bar : window->findChildren<QMenuBar*>()) {
    QFont system = QApplication::font(bar);
    system.setResolveMask(QFont::AllPropertiesResolved);
    bar->setFont(system);
  }
  // An entry was made as wide as its picture's characters at the window's own font, or no wider
  // than some characters: at a larger one it keeps those characters in sight, as does a text
  // shown beside it. Each once.
  const int before = QFontMetrics(own).averageCharWidth();
  const int after = QFontMetrics(window->font()).averageCharWidth();
  if (before > 0 && after > before) {
    auto widen = [&](QWidget* w, int padding) {
      if (w->property(kWidened).toBool())
        return;
      w->setProperty(kWidened, true);
      auto wider = [&](int width) { return padding + (width - padding) * after / before; };
      const int least = w->minimumWidth();
      if (w->maximumWidth() < QWIDGETSIZE_MAX)
        w->setMaximumWidth(wider(w->maximumWidth()));
      if (least > padding)
        w->setMinimumWidth(wider(least));
    };
    for (QLineEdit* entry : window->findChildren<QLineEdit*>())
      if (entry->maximumWidth() < QWIDGETSIZE_MAX && entry->maximumWidth() > kEntryPadding)
        widen(entry, kEntryPadding);
    for (QLabel* label : window->findChildren<QLabel*>())
      if (label->minimumWidth() > 0 && label->maximumWidth() == QWIDGETSIZE_MAX)
        widen(label, 0);
  }
  // A layout keeps the sizes of what it holds, and a control tells of a new size only to the
  // layout of the widget it lies in: a box with controls of its own (a group of choices), or a row
  // of controls within a grid, would still be reckoned with at the old font when the window is
  // sized, and judged to fit the screen, and its choices would lie on each other. Every control
  // and every layout forgets the old sizes now.
  for (QWidget* w : window->findChildren<QWidget*>())
    w->updateGeometry();
  for (QLayout* l : window->findChildren<QLayout*>())
    l->invalidate();
  // A list's rows were given the height of the font the window was made with: a larger font
  // needs taller rows, or its text is cut through.
  for (QTableView* list : window->findChildren<QTableView*>()) {
    // Its headings too: the style gives headers a font of their own, which the window's does not
    // reach.
    list->horizontalHeader()->setFont(list->font());
    QHeaderView* rows = list->verticalHeader();
    const int needed = list->fontMetrics().height() + 4;
    if (rows->defaultSectionSize() < needed)
      rows->setDefaultSectionSize(needed);
  }
}

void fetchAnyFont(IniManager& ini) {
  AnyFontSettings& s = anyFont();
  if (s.save & 4)
    return;
  std::string v = ini.fetch(s.saveSection, "FontName", kMissing);
  if (v != kMissing)
    s.fontName = v;
  // A size the font dialog does not offer is left out, as a blank or -1 is: the windows keep
  // their own.
  LONG size = s.fontSize;
  fetchLong(ini, s.saveSection, "FontSize", size);
  if (offeredSize(size))
    s.fontSize = size;
  fetchLong(ini, s.saveSection, "FontColor", s.fontColor);
  fetchLong(ini, s.saveSection, "FontStyle", s.fontStyle);
  fetchLong(ini, s.saveSection, "FontCharset", s.fontCharset);
  fetchLong(ini, s.saveSection, "Disable", s.disable);
  s.save += 4;
}

void storeAnyFont(const QFont& font, IniManager& ini) {
  AnyFontSettings& s = anyFont();
  s.fontName = font.family().toStdString();
  const auto [least, most] = offeredSizes();
  s.fontSize = font.pointSize() > 0 ? std::clamp<LONG>(font.pointSize(), least, most) : -1;
  s.fontStyle = static_cast<LONG>(font.weight()) + (font.italic() ? 4096 : 0);
  if (s.fontColor < 0)
    s.fontColor = 0;
  if (s.fontCharset < 0)
    s.fontCharset = 0;
  if ((s.save & 3) == 0)
    return;
  ini.update(s.saveSection, "FontName", s.fontName);
  ini.update(s.saveSection, "FontSize", std::to_string(s.fontSize));
  ini.update(s.saveSection, "FontColor", std::to_string(s.fontColor));
  ini.update(s.saveSection, "FontStyle", std::to_string(s.fontStyle));
  ini.update(s.saveSection, "FontCharset", std::to_string(s.fontCharset));
}

} // namespace ptl
