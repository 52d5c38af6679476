/*
 * Checks that GLOBALINSIGHT's INIT passes its arguments through to the graph component and returns
 * that component's result. It also checks that INIT then replaces options set beforehand with the
 * system's own values.
 */
#include "ui/graph_defaults.h"

#include <gtest/gtest.h>

using namespace ptl;

namespace {

TEST(GraphDefaults, AGraphWithNoOptionsOfItsOwnHasTheSystemsLook) {
  GLOBALINSIGHT graph;
  // These are set before INIT so the test can see INIT overwrite them: position 4 becomes 2 and
  // axis style 3 becomes 29.
  graph.LEGENDPOSITION = 4;
  graph.SETSTYLE(3, GraphComponent::kAxisStyle);
  EXPECT_EQ(graph.INIT(7, 9, 2.5), 0) << "the component's own result";
  EXPECT_EQ(graph.initArguments().first, 7);
  EXPECT_EQ(graph.initArguments().second, 9);
  EXPECT_EQ(graph.initArguments().third, 2.5);

  EXPECT_EQ(graph.LEGENDPOSITION, 2);
  EXPECT_EQ(graph.LEGENDFONTHEIGHT, 8);
  EXPECT_EQ(graph.LEGENDANGLE, 0);
  EXPECT_EQ(graph.LEGENDSTACKED, 0);
  EXPECT_EQ(graph.dataStyle(), 1);
  EXPECT_EQ(graph.axisStyle(), 29);
  EXPECT_EQ(graph.HEADERFONTHEIGHT, 12);
  for (LONG h : {graph.XNAMEFONTHEIGHT, graph.XFONTHEIGHT, graph.YNAMEFONTHEIGHT, graph.YFONTHEIGHT,
                 graph.DATAFONTHEIGHT})
    EXPECT_EQ(h, 8);
}

TEST(GraphDefaults, SetColoursPassThrough) {
  GLOBALINSIGHT graph;
  graph.INIT(0, 0, 0);
  // SETSETCOLORS keeps each set's colour exactly as given.
  graph.SETSETCOLORS(0x0000FF, 0x00FF00, GraphComponent::kNoColor, 0, 0, 0);
  EXPECT_EQ(graph.setColors()[1], 0x00FF00);
  EXPECT_EQ(graph.GETOVERRIDECOLOR(1, 3), GraphComponent::kNoColor);
}

} // namespace
