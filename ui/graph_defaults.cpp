/*
 * Keeps a graph's look as plain values. INIT resets every member to the component's defaults and
 * records its three arguments; GLOBALINSIGHT::INIT runs that reset first and then writes the
 * system's look over it. SETSTYLE and SETSETCOLORS fill the private style and colour fields that
 * applyTo reads later. The base GETOVERRIDECOLOR offers no per-point colour.
 */
#include "ui/graph_defaults.h"

namespace ptl {

GraphComponent::~GraphComponent() = default;

LONG GraphComponent::INIT(LONG first, LONG second, REAL third) {
  // Recorded only for initArguments; INIT itself makes no further use of them.
  m_init = {first, second, third};
  LEGENDPOSITION = kLegendBottom;
  LEGENDFONTHEIGHT = 10;
  LEGENDANGLE = 0;
  LEGENDSTACKED = 1;
  HEADERFONTHEIGHT = XNAMEFONTHEIGHT = XFONTHEIGHT = YNAMEFONTHEIGHT = YFONTHEIGHT =
      DATAFONTHEIGHT = 10;
  m_dataStyle = 0;
  m_axisStyle = 0;
  // All six sets go back to kNoColor, so a second INIT also clears colours set earlier by
  // SETSETCOLORS.
  m_setColors.fill(kNoColor);
  ZOOMINTEXT = "Zoom in";
  ZOOMOUTTEXT = "Zoom out";
  CYCLESETSTEXT = "Cycle sets";
  DRILLDOWNTEXT = "Drill down";
  BACKUPTEXT = "Back up";
  GRAPHTYPETEXT = "Graph type";
  GRAPHTYPEBARTEXT = "Bar";
  GRAPHTYPELINETEXT = "Line";
  GRAPHTYPEPIETEXT = "Pie";
  GRAPHTYPEGANTTTEXT = "Gantt";
  GRAPHTYPEPARETOTEXT = "Pareto";
  GRAPHTYPETIMETEXT = "Time";
  COPYTEXT = "Copy";
  SAVEASTEXT = "Save as...";
  PRINTTEXT = "Print";
  return 0;
}

void GraphComponent::SETSTYLE(LONG style, LONG kind) {
  // A kind other than kDataStyle or kAxisStyle is ignored, and both styles stay as they were.
  if (kind == kDataStyle)
    m_dataStyle = style;
  else if (kind == kAxisStyle)
    m_axisStyle = style;
}

void GraphComponent::SETSETCOLORS(LONG set1, LONG set2, LONG set3, LONG set4, LONG set5,
                                  LONG set6) {
  m_setColors = {set1, set2, set3, set4, set5, set6};
}

LONG GraphComponent::GETOVERRIDECOLOR(LONG, LONG) {
  // The arguments are ignored: in the base, no point has an override.
  return kNoColor;
}

LONG GLOBALINSIGHT::INIT(LONG first, LONG second, REAL third) {
  // The base INIT must run first because it resets every member; any of the lines below placed
  // before it would be overwritten.
  LONG result = GraphComponent::INIT(first, second, third);
  LEGENDPOSITION = 2;
  LEGENDFONTHEIGHT = 8;
  LEGENDANGLE = 0;
  LEGENDSTACKED = 0;
  SETSTYLE(1, kDataStyle);
  SETSTYLE(29, kAxisStyle);
  HEADERFONTHEIGHT = 12;
  XNAMEFONTHEIGHT = 8;
  XFONTHEIGHT = 8;
  YNAMEFONTHEIGHT = 8;
  YFONTHEIGHT = 8;
  DATAFONTHEIGHT = 8;
  ZOOMINTEXT = "Zoom In";
  ZOOMOUTTEXT = "Zoom Out";
  CYCLESETSTEXT = "Cycle Sets";
  DRILLDOWNTEXT = "Drill Down";
  BACKUPTEXT = "Back Up";
  GRAPHTYPETEXT = "Graph Type";
  // The graph types and Copy keep the component's names.
  SAVEASTEXT = "Save As...";
  PRINTTEXT = "Print Graph";
  return result;
}

void GLOBALINSIGHT::SETSETCOLORS(LONG set1, LONG set2, LONG set3, LONG set4, LONG set5, LONG set6) {
  GraphComponent::SETSETCOLORS(set1, set2, set3, set4, set5, set6);
}

LONG GLOBALINSIGHT::GETOVERRIDECOLOR(LONG set, LONG point) {
  return GraphComponent::GETOVERRIDECOLOR(set, point);
}

} // namespace ptl
