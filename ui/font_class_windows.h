#pragma once
// Lets the user choose the font of one open window and lays the window out again for it: the
// window and every control keep their proportions, list columns and row heights grow or shrink
// with the font, and the chosen font is remembered per window in a settings file
// (setting_font_<window name>.xml), so the window opens in it the next time.
//
// The layout rests on one measurement: the size in pixels of a box of 100 by 100 dialog units in
// the window's font. Taken with the design font at INIT and again with each new font, the two
// give the scale factors; positions are always scaled from the values recorded at INIT, so
// repeated changes do not drift.
//
// On Qt: the window's own font is set and its children that carry a font of their own get the
// new family and size too. A control placed by a layout is left to the layout, which places it
// again in the scaled window; a control placed by hand gets its scaled position and size. A
// table's row height and column widths are scaled. A list's styles are the fonts in its
// "listStyles" property (a QVariantList of QFont; the first entry that is not a font with a family
// ends them): they keep their families and take the new size.
//
// The method names are in capitals because the rest of the application refers to them that way.

#include "platform/base/types.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace ptl {

class PROATTRIBUTECLASS;
class QueueBase;
class UserPort;

// Kinds of control, as the control list records them.
enum class FontControlType : LONG {
  Other = 0,
  Prompt = 1,
  Entry = 2,
  Text = 3,
  Button = 4,
  Check = 5,
  Radio = 6,
  Spin = 7,
  Group = 8,
  Panel = 9,
  Sheet = 10,
  List = 11,
  Combo = 12,
  DropList = 13,
  DropCombo = 14,
};

class PROFONTCLASS {
public:
  struct ListColumn {
    LONG COLUMNNO = 0;
    LONG OLDWIDTH = 0;
    LONG NEWWIDTH = 0;
  };
  struct ListStyle {
    std::string OLDFONTNAME;
    LONG OLDFONTSIZE = 0;
  };
  // One control of the window as it was at INIT (OLD) and as last laid out (NEW), in pixels.
  struct FontControl {
    LONG FEQ = 0;
    LONG CONTROLTYPE = 0;
    std::string OLDFONTNAME; // the control's font at INIT, shown by VIEWPROPERTIES only
    LONG OLDFONTSIZE = 0;
    LONG OLDXPOS = 0, OLDYPOS = 0, OLDWIDTH = 0, OLDHEIGHT = 0;
    LONG OLDLINEHEIGHT = 0; // above 0 only for list-like controls
    LONG NEWXPOS = 0, NEWYPOS = 0, NEWWIDTH = 0, NEWHEIGHT = 0, NEWLINEHEIGHT = 0;
    // Only list-like controls (lists, combo and drop boxes) have these.
    std::vector<ListColumn> LISTCOLUMNQ;
    std::vector<ListStyle> LISTSTYLEQ;
    QPointer<QWidget> control;
  };

  // `port` shows the messages; null drops them.
  explicit PROFONTCLASS(UserPort* port = nullptr);
  // Stores the font when it is kept in the settings file.
  virtual ~PROFONTCLASS();
  PROFONTCLASS(const PROFONTCLASS&) = delete;
  PROFONTCLASS& operator=(const PROFONTCLASS&) = delete;

  BYTE DEBUGON = 0;
  std::string DEFAULTFONTNAME;
  LONG DEFAULTFONTSIZE = 0;
  std::string FONTNAME;
  LONG FONTSIZE = 0;
  QPointer<QWidget> THEWINDOW;
  std::vector<FontControl> FONTCONTROLQ;
  LONG PWINDOWWIDTH = 0;
  LONG PWINDOWHEIGHT = 0;
  LONG POLDWIDTH = 0;
  LONG POLDHEIGHT = 0;
  LONG PNEWWIDTH = 0;
  LONG PNEWHEIGHT = 0;
  // Kept for the control list's numbering; the box is measured from the font, not by a control.
  LONG DUMMYFEQ = 4096;
  BYTE ATTRIBUTEINITIALIZED = 0;

  // Where the settings file lies; blank for the current directory (the data set's directory).
  std::string settingsFolder;

  // The size in pixels of 100 by 100 dialog units in the window's font.
  virtual void GETSTANDARDDIMENSIONS(LONG& width, LONG& height);
  // Records the window's layout, then applies the font given, or else the one stored for the
  // window's name (the design font the first time). Call it before the window is shown.
  virtual void INIT(QWidget* window, std::string_view windowName = {},
                    std::string_view fontName = {}, LONG fontSize = 0);
  virtual void KILL() {}
  // The list's styles that have a font, in order.
  virtual void SAVELISTSTYLES(QWidget* list, std::vector<ListStyle>& styles);
  // Lets the user choose a font and applies it; refused while the window is maximized.
  virtual void SELECT();
  // Applies a font; nothing when it is the one applied (name compared without regard to case).
  virtual void SET(std::string_view fontName, LONG fontSize);
  // Shows the measurements and the control list.
  virtual void VIEWPROPERTIES();

  // The settings of this object's window (each object has its own, so two open windows never
  // write into each other's file); null before INIT reads the file.
  PROATTRIBUTECLASS* settings() const { return m_settings.get(); }

  // Asks for a font, starting at a name and size; nothing when cancelled. Unset, the system's
  // font dialog asks.
  std::function<std::optional<std::pair<std::string, LONG>>(const std::string& name, LONG size)>
      chooseFont;
  // Shows a queue with a title; unset, the queue viewer does (modal).
  std::function<void(QueueBase& q, const std::string& title)> showQueue;

private:
  void showControls(const std::string& title);
  void setWindowSize(LONG width, LONG height);

  UserPort* m_port;
  std::unique_ptr<PROATTRIBUTECLASS> m_settings;
};

} // namespace ptl
