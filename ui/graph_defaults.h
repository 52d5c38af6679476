#pragma once
// The system's graphs. GraphComponent is the graph the graph windows draw with: its look is kept
// in the members below, and graph_defaults_windows.h gives a Qt chart that look and the pop-up
// menu that offers zoom, set cycling, drill-down, the graph types, copy, save and print.
// GLOBALINSIGHT gives every graph of the system the same look: the graph windows derive their
// graphs from it and call its INIT before setting their own series and options.
//
// The method and member names are in capitals because the rest of the application refers to
// them that way.

#include "platform/base/types.h"

#include <array>
#include <functional>
#include <string>

namespace ptl {

// What the pop-up menu asks the graph window to do.
enum class GraphCommand {
  ZoomIn,
  ZoomOut,
  CycleSets,
  DrillDown,
  BackUp,
  TypeBar,
  TypeLine,
  TypePie,
  TypeGantt,
  TypePareto,
  TypeTime,
  Copy,
  SaveAs,
  Print,
};

class GraphComponent {
public:
  // Legend positions: 0 no legend, 1 top, 2 right, 3 bottom, 4 left.
  static constexpr LONG kLegendNone = 0, kLegendTop = 1, kLegendRight = 2, kLegendBottom = 3,
                        kLegendLeft = 4;
  // SETSTYLE's kinds.
  static constexpr LONG kDataStyle = 1, kAxisStyle = 2;
  // A colour the graph chooses itself.
  static constexpr LONG kNoColor = -1;

  GraphComponent() = default;
  virtual ~GraphComponent();

  LONG LEGENDPOSITION = kLegendBottom;
  LONG LEGENDFONTHEIGHT = 10;
  LONG LEGENDANGLE = 0;
  LONG LEGENDSTACKED = 1;
  LONG HEADERFONTHEIGHT = 10;
  LONG XNAMEFONTHEIGHT = 10;
  LONG XFONTHEIGHT = 10;
  LONG YNAMEFONTHEIGHT = 10;
  LONG YFONTHEIGHT = 10;
  LONG DATAFONTHEIGHT = 10;

  std::string ZOOMINTEXT;
  std::string ZOOMOUTTEXT;
  std::string CYCLESETSTEXT;
  std::string DRILLDOWNTEXT;
  std::string BACKUPTEXT;
  std::string GRAPHTYPETEXT;
  std::string GRAPHTYPEBARTEXT;
  std::string GRAPHTYPELINETEXT;
  std::string GRAPHTYPEPIETEXT;
  std::string GRAPHTYPEGANTTTEXT;
  std::string GRAPHTYPEPARETOTEXT;
  std::string GRAPHTYPETIMETEXT;
  std::string COPYTEXT;
  std::string SAVEASTEXT;
  std::string PRINTTEXT;

  // Starts the graph: every member back to the component's own defaults (English menu texts,
  // bottom legend, 10-point fonts, data and axis style 0). The three numbers are the graph
  // window's own (kept in initArguments); returns 0.
  virtual LONG INIT(LONG first, LONG second, REAL third);
  // Style `style` of a kind: kDataStyle or kAxisStyle. Data style 1 draws line and point series
  // without point markers; any axis style but 0 draws the axes' major grid lines.
  virtual void SETSTYLE(LONG style, LONG kind);
  // The colours of the data sets: a colour per set number 1 to 6 (0xBBGGRR, kNoColor for the
  // graph's own).
  virtual void SETSETCOLORS(LONG set1, LONG set2, LONG set3, LONG set4, LONG set5, LONG set6);
  // A colour that replaces the set's colour for one point; kNoColor when there is none.
  virtual LONG GETOVERRIDECOLOR(LONG set, LONG point);

  LONG dataStyle() const { return m_dataStyle; }
  LONG axisStyle() const { return m_axisStyle; }
  const std::array<LONG, 6>& setColors() const { return m_setColors; }
  struct InitArguments {
    LONG first = 0;
    LONG second = 0;
    REAL third = 0;
  };
  const InitArguments& initArguments() const { return m_init; }

  // What the pop-up menu's commands ask of the graph window; unset, only zoom and copy are
  // offered.
  std::function<void(GraphCommand)> onCommand;

private:
  LONG m_dataStyle = 0;
  LONG m_axisStyle = 0;
  std::array<LONG, 6> m_setColors{kNoColor, kNoColor, kNoColor, kNoColor, kNoColor, kNoColor};
  InitArguments m_init;
};

// The system's graph look.
class GLOBALINSIGHT : public GraphComponent {
public:
  // The component's INIT with the same arguments, then the system's look: the legend at
  // position 2 (right), 8 points, not turned, not stacked; data style 1, axis style 29; a
  // 12-point header; 8-point axis names, axis labels and data labels; the English pop-up texts.
  // Returns what the component's INIT returns.
  LONG INIT(LONG first, LONG second, REAL third) override;
  void SETSETCOLORS(LONG set1, LONG set2, LONG set3, LONG set4, LONG set5, LONG set6) override;
  LONG GETOVERRIDECOLOR(LONG set, LONG point) override;
};

} // namespace ptl
