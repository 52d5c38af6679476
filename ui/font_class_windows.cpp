/*
 * Records a window's controls at INIT and relays them out when SET changes the window's font.
 * Every position, size, row height and column width is scaled from its INIT value by the ratio of
 * the new to the old 100-by-100 dialog-unit box that GETSTANDARDDIMENSIONS measures. INIT must
 * come first, because SET, SELECT and the destructor do nothing useful until THEWINDOW is set.
 * When INIT goes through the settings path, a PROATTRIBUTECLASS holds the chosen font, SET saves
 * it and the destructor saves it again. DEBUGON shows the measurements and the control list
 * through VIEWPROPERTIES and showControls.
 */
#include "ui/font_class_windows.h"

#include "platform/base/fixed_string.h"
#include "platform/base/message_texts.h"
#include "platform/framework/queue.h"
#include "platform/framework/user_port.h"
#include "platform/windows/window_services.h"
#include "ui/attribute_store.h"
#include "ui/queue_viewer_window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSizeGrip>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeView>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace ptl {

namespace {

// The control list as the queue viewer shows it.
#define FONTCONTROLVIEW_FIELDS(F)                                                                  \
  F(FEQ, LONG, "@n-7", "Control number")                                                           \
  F(CONTROLTYPE, LONG, "@n3", "Kind of control")                                                   \
  F(OLDFONTNAME, String<80>, "@s80", "Font at initialisation")                                     \
  F(OLDFONTSIZE, LONG, "@n3", "Font size at initialisation")                                       \
  F(OLDXPOS, LONG, "@n-7", "x at initialisation")                                                  \
  F(OLDYPOS, LONG, "@n-7", "y at initialisation")                                                  \
  F(OLDWIDTH, LONG, "@n-7", "Width at initialisation")                                             \
  F(OLDHEIGHT, LONG, "@n-7", "Height at initialisation")                                           \
  F(OLDLINEHEIGHT, LONG, "@n-7", "Row height at initialisation")                                   \
  F(NEWXPOS, LONG, "@n-7", "x applied")                                                            \
  F(NEWYPOS, LONG, "@n-7", "y applied")                                                            \
  F(NEWWIDTH, LONG, "@n-7", "Width applied")                                                       \
  F(NEWHEIGHT, LONG, "@n-7", "Height applied")                                                     \
  F(NEWLINEHEIGHT, LONG, "@n-7", "Row height applied")
// The view record has no keys.
#define FONTCONTROLVIEW_KEYS(K)
PTL_DECLARE_RECORD(FONTCONTROLVIEW, FONTCONTROLVIEW_FIELDS, FONTCONTROLVIEW_KEYS)
PTL_DEFINE_RECORD(FONTCONTROLVIEW, FONTCONTROLVIEW_FIELDS, FONTCONTROLVIEW_KEYS,
                  {.label = "FontControlQ", .prefix = "FC"})

constexpr const char* kFontName = "FontName";
constexpr const char* kFontSize = "FontSize";
constexpr const char* kListStyles = "listStyles";

// A value scaled by new / old: the product in whole numbers, the quotient's integer part.
LONG scaled(LONG value, LONG now, LONG before) {
  // A zero before returns value unchanged rather than dividing, which happens when no window was
  // measured. The product is taken in 64 bits and the quotient is truncated. For example, 120 *
  // 175 / 150 = 140, and 10 * 3 / 4 = 7.
  if (before == 0)
    return value;
  return static_cast<LONG>(static_cast<std::int64_t>(value) * now / before);
}

bool sameName(std::string_view a, std::string_view b) {
  return sameIgnoringCase(clipped(a), clipped(b));
}

// A font whose size was given in pixels reports pointSize -1, so QFontInfo supplies the point size
// it resolves to.
LONG pointsOf(const QFont& font) {
  return font.pointSize() > 0 ? font.pointSize() : QFontInfo(font).pointSize();
}

// A control that is one piece to the user: its inner widgets are not controls of the window.
bool whole(const QWidget* w) {
  // These stop collectControls from descending, so a combo box's line edit or a scroll area's
  // viewport and scroll bars are not recorded as controls of their own.
  return qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QComboBox*>(w) ||
         qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractButton*>(w) ||
         qobject_cast<const QLineEdit*>(w) || qobject_cast<const QLabel*>(w) ||
         qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QProgressBar*>(w) ||
         qobject_cast<const QTabBar*>(w) || qobject_cast<const QMenuBar*>(w) ||
         qobject_cast<const QStatusBar*>(w) || qobject_cast<const QToolBar*>(w);
}

// The window's controls in creation order, each followed by the controls inside it.
void collectControls(QWidget* parent, std::vector<QWidget*>& out) {
  // children() follows creation order, and the FEQ numbers INIT gives depend on this pre-order
  // walk. Separate windows parented here and size grips are skipped.
  for (QObject* child : parent->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (!w || w->isWindow() || qobject_cast<QSizeGrip*>(w))
      continue;
    out.push_back(w);
    if (!whole(w))
      collectControls(w, out);
  }
}

// The order of the tests matters. Check boxes and radio buttons are tested before QAbstractButton,
// from which they derive, and QLabel and the scroll areas are tested before QFrame, from which
// they also derive. Every QLabel counts as Prompt.
FontControlType typeOf(const QWidget* w) {
  if (auto* combo = qobject_cast<const QComboBox*>(w))
    return combo->isEditable() ? FontControlType::DropCombo : FontControlType::DropList;
  if (qobject_cast<const QAbstractItemView*>(w))
    return FontControlType::List;
  if (qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w))
    return FontControlType::Text;
  if (qobject_cast<const QLineEdit*>(w))
    return FontControlType::Entry;
  if (qobject_cast<const QAbstractSpinBox*>(w))
    return FontControlType::Spin;
  if (qobject_cast<const QCheckBox*>(w))
    return FontControlType::Check;
  if (qobject_cast<const QRadioButton*>(w))
    return FontControlType::Radio;
  if (qobject_cast<const QAbstractButton*>(w))
    return FontControlType::Button;
  if (qobject_cast<const QLabel*>(w))
    return FontControlType::Prompt;
  if (qobject_cast<const QGroupBox*>(w))
    return FontControlType::Group;
  if (qobject_cast<const QTabWidget*>(w))
    return FontControlType::Sheet;
  if (qobject_cast<const QFrame*>(w))
    return FontControlType::Panel;
  return FontControlType::Other;
}

// Only these controls get a row height and list styles recorded.
bool listLike(const QWidget* w) {
  return qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QComboBox*>(w);
}

// The header whose sections are the list's columns; null for a list without columns.
QHeaderView* columnsOf(QWidget* w) {
  // A QListView has no header, so it yields null and records no columns.
  if (auto* table = qobject_cast<QTableView*>(w))
    return table->horizontalHeader();
  if (auto* tree = qobject_cast<QTreeView*>(w))
    return tree->header();
  return nullptr;
}

// For a table this is the default row section size; other views and combo boxes use the font's
// line height.
LONG rowHeightOf(QWidget* w) {
  if (auto* table = qobject_cast<QTableView*>(w))
    return table->verticalHeader()->defaultSectionSize();
  return w->fontMetrics().height();
}

// Searches nested layouts recursively.
bool inLayout(const QLayout* layout, const QWidget* w) {
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (item->widget() == w || (item->layout() && inLayout(item->layout(), w)))
      return true;
  }
  return false;
}

// Only the direct parent's layout is searched. A widget found there has its geometry set by that
// layout, which would overwrite a setGeometry call.
bool placedByLayout(const QWidget* w) {
  const QWidget* parent = w->parentWidget();
  return parent && parent->layout() && inLayout(parent->layout(), w);
}

// A blank or unparsable value gives 0, and "12pt" gives 12. In SET, a size of 0 keeps the current
// size.
LONG toLong(std::string_view text) {
  text = clipped(text);
  LONG value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

} // namespace

PROFONTCLASS::PROFONTCLASS(UserPort* port) : m_port(port) {}

PROFONTCLASS::~PROFONTCLASS() {
  // The font is stored only when INIT took the settings path and the font has a name and a
  // positive size; the settings object is killed either way.
  if (ATTRIBUTEINITIALIZED && m_settings) {
    if (!clipped(FONTNAME).empty() && FONTSIZE > 0) {
      m_settings->SET(kFontName, FONTNAME);
      m_settings->SET(kFontSize, std::to_string(FONTSIZE));
      m_settings->SAVE();
    }
    m_settings->KILL();
  }
}

void PROFONTCLASS::GETSTANDARDDIMENSIONS(LONG& width, LONG& height) {
  // A null window gives 0 by 0, which makes scaled leave every value unchanged.
  width = THEWINDOW ? dialogX(THEWINDOW, 100) : 0;
  height = THEWINDOW ? dialogY(THEWINDOW, 100) : 0;
}

void PROFONTCLASS::INIT(QWidget* window, std::string_view windowName, std::string_view fontName,
                        LONG fontSize) {
  THEWINDOW = window;
  if (!window)
    return;
  // The design font becomes both the default and the applied font, and POLD is measured now, so
  // every later scale is relative to the design font.
  DEFAULTFONTNAME = FONTNAME = window->font().family().toStdString();
  DEFAULTFONTSIZE = FONTSIZE = pointsOf(window->font());
  GETSTANDARDDIMENSIONS(POLDWIDTH, POLDHEIGHT);

  // The layout as the window will first be shown.
  window->ensurePolished();
  // Polishing applies the style and the font. A hidden window that was never resized gets its
  // preferred size, and activating the layout places the children, so the sizes and positions
  // recorded below are the ones first shown.
  if (!window->isVisible() && !window->testAttribute(Qt::WA_Resized))
    window->adjustSize();
  if (QLayout* layout = window->layout())
    layout->activate();
  PWINDOWWIDTH = window->width();
  PWINDOWHEIGHT = window->height();
  if (DEBUGON)
    VIEWPROPERTIES();

  // A repeated INIT rebuilds the list, numbering FEQ from 1 again.
  FONTCONTROLQ.clear();
  std::vector<QWidget*> controls;
  collectControls(window, controls);
  LONG feq = 0;
  for (QWidget* w : controls) {
    FontControl c;
    c.FEQ = ++feq;
    c.CONTROLTYPE = static_cast<LONG>(typeOf(w));
    c.OLDFONTNAME = w->font().family().toStdString();
    c.OLDFONTSIZE = pointsOf(w->font());
    c.OLDXPOS = c.NEWXPOS = w->x();
    c.OLDYPOS = c.NEWYPOS = w->y();
    c.OLDWIDTH = c.NEWWIDTH = w->width();
    c.OLDHEIGHT = c.NEWHEIGHT = w->height();
    if (listLike(w)) {
      c.OLDLINEHEIGHT = c.NEWLINEHEIGHT = rowHeightOf(w);
      // Column numbers start at 1, and old and new widths start equal.
      if (QHeaderView* header = columnsOf(w))
        for (int column = 0; column < header->count(); ++column)
          c.LISTCOLUMNQ.push_back(
              {column + 1, header->sectionSize(column), header->sectionSize(column)});
      SAVELISTSTYLES(w, c.LISTSTYLEQ);
    }
    c.control = w;
    FONTCONTROLQ.push_back(std::move(c));
  }
  if (DEBUGON)
    showControls("Init: FontControlQ - " + DEFAULTFONTNAME + " [" +
                 std::to_string(DEFAULTFONTSIZE) + "]");

  // An explicit name with a nonzero size is applied directly, without a settings object, so
  // nothing is remembered and ATTRIBUTEINITIALIZED stays 0. A negative size passes this test, and
  // SET then keeps the current size.
  if (!clipped(fontName).empty() && fontSize != 0) {
    SET(fontName, fontSize);
    return;
  }
  std::string group =
      clipped(windowName).empty() ? "font" : "font_" + std::string(clipped(windowName));
  m_settings = std::make_unique<PROATTRIBUTECLASS>(m_port);
  m_settings->INIT(group, settingsFolder.empty() ? std::string(".") : settingsFolder);
  ATTRIBUTEINITIALIZED = 1;
  m_settings->ADD(kFontName, DEFAULTFONTNAME);
  m_settings->ADD(kFontSize, std::to_string(DEFAULTFONTSIZE));
  m_settings->SAVE();
  // When the stored values equal the design font, SET returns at once and a first open changes
  // nothing.
  SET(m_settings->VALUE(kFontName), toLong(m_settings->VALUE(kFontSize)));
}

void PROFONTCLASS::SAVELISTSTYLES(QWidget* list, std::vector<ListStyle>& styles) {
  styles.clear();
  if (!list)
    return;
  const QVariantList fonts = list->property(kListStyles).toList();
  // Stops at 255 entries or at the first entry that is not a QFont with a family. For example,
  // [Arial 9, a string, Courier 10] records Arial alone.
  for (int style = 1; style <= 255 && style <= fonts.size(); ++style) {
    const QVariant& entry = fonts[style - 1];
    if (entry.typeId() != QMetaType::QFont || entry.value<QFont>().family().isEmpty())
      break;
    QFont font = entry.value<QFont>();
    styles.push_back({font.family().toStdString(), pointsOf(font)});
  }
}

void PROFONTCLASS::SELECT() {
  if (!THEWINDOW)
    return;
  auto* frame = qobject_cast<QMdiSubWindow*>(THEWINDOW->parentWidget());
  // The maximized state of the workspace frame is checked as well as the window's own.
  if (THEWINDOW->isMaximized() || (frame && frame->isMaximized())) {
    if (m_port)
      m_port->message(userText("Cannot set if window maximized||Reset size and ask again"),
                      userText("Denied"), Icon::Exclamation, ButtonOk, ButtonOk);
    return;
  }
  std::optional<std::pair<std::string, LONG>> chosen;
  // The chooseFont hook replaces the system dialog when set. The dialog starts at the current
  // font, and a FONTSIZE of 0 leaves its point size as the font gives it.
  if (chooseFont) {
    chosen = chooseFont(FONTNAME, FONTSIZE);
  } else {
    QFont start(QString::fromStdString(FONTNAME));
    if (FONTSIZE > 0)
      start.setPointSize(FONTSIZE);
    bool ok = false;
    QFont font = QFontDialog::getFont(&ok, start, THEWINDOW,
                                      QString::fromStdString(userText("Select new font")));
    if (ok)
      chosen = std::pair{font.family().toStdString(), pointsOf(font)};
  }
  if (chosen)
    SET(chosen->first, chosen->second);
}

void PROFONTCLASS::SET(std::string_view fontName, LONG fontSize) {
  if (!THEWINDOW)
    return;
  // FONTNAME and FONTSIZE change only at the end, so this compares against the font applied last.
  if (sameName(fontName, FONTNAME) && fontSize == FONTSIZE)
    return;
  // A blank name or a size below 1 (a settings file edited by hand) keeps that part.
  std::string name(clipped(fontName).empty() ? clipped(FONTNAME) : clipped(fontName));
  LONG size = fontSize > 0 ? fontSize : FONTSIZE;
  QWidget& window = *THEWINDOW;
  QFont font = window.font();
  font.setFamily(QString::fromStdString(name));
  // Only when both the request and FONTSIZE are below 1 does the window keep its point size.
  if (size > 0)
    font.setPointSize(size);
  window.setFont(font);
  // PNEW is measured after the window takes the new font; the old-to-new box ratio drives every
  // scale below.
  GETSTANDARDDIMENSIONS(PNEWWIDTH, PNEWHEIGHT);
  if (DEBUGON)
    VIEWPROPERTIES();

  // For example, a window width of 400 at INIT with a box of 150 that is now 180 becomes 480.
  setWindowSize(scaled(PWINDOWWIDTH, PNEWWIDTH, POLDWIDTH),
                scaled(PWINDOWHEIGHT, PNEWHEIGHT, POLDHEIGHT));
  for (FontControl& c : FONTCONTROLQ) {
    c.NEWXPOS = scaled(c.OLDXPOS, PNEWWIDTH, POLDWIDTH);
    c.NEWWIDTH = scaled(c.OLDWIDTH, PNEWWIDTH, POLDWIDTH);
    c.NEWYPOS = scaled(c.OLDYPOS, PNEWHEIGHT, POLDHEIGHT);
    c.NEWHEIGHT = scaled(c.OLDHEIGHT, PNEWHEIGHT, POLDHEIGHT);
    // Only list-like controls have a positive recorded row height.
    if (c.OLDLINEHEIGHT > 0)
      c.NEWLINEHEIGHT = scaled(c.OLDLINEHEIGHT, PNEWHEIGHT, POLDHEIGHT);
    QWidget* w = c.control;
    if (!w)
      continue;
    // Controls with a font of their own would not follow the window's.
    if (w->testAttribute(Qt::WA_SetFont)) {
      // Only family and point size change, so bold, italic and the other attributes stay.
      QFont own = w->font();
      own.setFamily(font.family());
      own.setPointSize(font.pointSize());
      w->setFont(own);
    }
    if (!placedByLayout(w))
      w->setGeometry(c.NEWXPOS, c.NEWYPOS, c.NEWWIDTH, c.NEWHEIGHT);
    if (c.OLDLINEHEIGHT <= 0)
      continue;
    // Only tables get the new row height. Tree views, list views and combo boxes keep theirs,
    // although NEWLINEHEIGHT is still computed for them.
    if (auto* table = qobject_cast<QTableView*>(w))
      table->verticalHeader()->setDefaultSectionSize(c.NEWLINEHEIGHT);
    if (QHeaderView* header = columnsOf(w))
      for (ListColumn& column : c.LISTCOLUMNQ) {
        column.NEWWIDTH = scaled(column.OLDWIDTH, PNEWWIDTH, POLDWIDTH);
        // Recorded columns beyond the header's current count are skipped.
        if (column.COLUMNNO <= header->count())
          header->resizeSection(column.COLUMNNO - 1, column.NEWWIDTH);
      }
    if (!c.LISTSTYLEQ.empty()) {
      // The styles are read from the property as it is now, not from LISTSTYLEQ, and the shorter
      // of the two sets the count. Each style keeps its family and takes the window's new point
      // size.
      QVariantList styles = w->property(kListStyles).toList();
      for (std::size_t s = 0; s < c.LISTSTYLEQ.size() && s < std::size_t(styles.size()); ++s) {
        QFont styleFont = styles[qsizetype(s)].value<QFont>();
        styleFont.setPointSize(font.pointSize());
        styles[qsizetype(s)] = styleFont;
      }
      w->setProperty(kListStyles, styles);
    }
  }
  // Activating the layout again places the layout-managed controls in the resized window.
  if (QLayout* layout = window.layout())
    layout->activate();

  FONTNAME = name;
  FONTSIZE = size;
  // The font is written only when INIT went through the settings file.
  if (ATTRIBUTEINITIALIZED && m_settings) {
    m_settings->SET(kFontName, FONTNAME);
    m_settings->SET(kFontSize, std::to_string(FONTSIZE));
    m_settings->SAVE();
  }
}

void PROFONTCLASS::VIEWPROPERTIES() {
  if (m_port)
    m_port->message("Window Width: " + std::to_string(PWINDOWWIDTH) + "|Window Height: " +
                        std::to_string(PWINDOWHEIGHT) + "|Old Width: " + std::to_string(POLDWIDTH) +
                        "|Old Height: " + std::to_string(POLDHEIGHT) + "|New Width: " +
                        std::to_string(PNEWWIDTH) + "|New Height: " + std::to_string(PNEWHEIGHT),
                    "", Icon::None, ButtonOk, ButtonOk);
  showControls("FontControlQ");
}

void PROFONTCLASS::showControls(const std::string& title) {
  // Copies each control's fields into a FONTCONTROLVIEW record; the showQueue hook shows the queue
  // if set, otherwise a modal QueueViewer does.
  Queue<FONTCONTROLVIEW> q;
  for (const FontControl& c : FONTCONTROLQ) {
    auto& e = q.buffer();
    e.FEQ = c.FEQ;
    e.CONTROLTYPE = c.CONTROLTYPE;
    e.OLDFONTNAME = c.OLDFONTNAME;
    e.OLDFONTSIZE = c.OLDFONTSIZE;
    e.OLDXPOS = c.OLDXPOS;
    e.OLDYPOS = c.OLDYPOS;
    e.OLDWIDTH = c.OLDWIDTH;
    e.OLDHEIGHT = c.OLDHEIGHT;
    e.OLDLINEHEIGHT = c.OLDLINEHEIGHT;
    e.NEWXPOS = c.NEWXPOS;
    e.NEWYPOS = c.NEWYPOS;
    e.NEWWIDTH = c.NEWWIDTH;
    e.NEWHEIGHT = c.NEWHEIGHT;
    e.NEWLINEHEIGHT = c.NEWLINEHEIGHT;
    q.add();
  }
  if (showQueue)
    showQueue(q, title);
  else
    QueueViewer(m_port).VIEW(q, title);
}

// Only SET calls this, after it has checked THEWINDOW.
void PROFONTCLASS::setWindowSize(LONG width, LONG height) {
  // A window in the main frame's workspace is sized through its frame.
  if (auto* frame = qobject_cast<QMdiSubWindow*>(THEWINDOW->parentWidget())) {
    // The frame grows by the window's size change, which keeps its borders. For example, a 400x300
    // window in a 410x330 frame, sized to 480x360, gives a 490x390 frame.
    frame->resize(frame->size() + QSize(width - THEWINDOW->width(), height - THEWINDOW->height()));
    return;
  }
  THEWINDOW->resize(width, height);
}

} // namespace ptl
