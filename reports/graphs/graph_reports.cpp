#include "reports/graphs/graph_reports.h"

#include "data/dictionary.h"
#include "platform/base/picture.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/session.h"
#include "platform/reporting/column_table.h"
#include "platform/reporting/paginator.h"
#include "reports/graphs/graph_drawing.h"
#include "reports/graphs/graph_points.h"
#include "reports/print_report.h"
#include "reports/report_calls.h"

#include <algorithm>

namespace ptl {

namespace graphs {

using reporting::Band;
using reporting::Column;
using reporting::ColumnTable;
using reporting::Group;
using reporting::Report;
using reporting::RunContext;
using reporting::Source;
using reporting::Take;

namespace {

constexpr int kPoints = 10;
// The figures of a feed or a ration, and the page header's line.
constexpr Mils kHeaderY = 104;
constexpr Mils kHeaderRule = 420;
constexpr Mils kBlockHeight = 1854;
// Where the figures of a line of the weight report end.
constexpr Mils kWeightRight = 1250;
constexpr Mils kKgFeedRight = 1800;

// The report area of 6 x 7 inches, 1 inch from the left and 2 from the top, under a page header
// 1 inch from the top; the page footer's rule (where there is one) just under the area.
void pageLayout(Report& r, Mils headerHeight) {
  r.font = {"Arial", kPoints};
  r.offersWordAndExcel = false; // pictures: the preview and the PDF
  r.page.area = {1000, 2000, 6000, 7000};
  r.page.header = {1000, 1000, 6000, headerHeight};
  r.page.footer = {1000, 9020, 6000, 100};
}

// A figure of a block, under the one before, with its label at `labelX` as its heading: in the
// room its picture takes from `kFigureX`, right-aligned, so the figures of the blocks stand under
// each other.
constexpr Mils kFigureX = 948;
Column blockFigure(const char* label, Mils labelX, Source value, const char* picture, Mils y) {
  const Mils width = Picture::parse(picture).width() * reporting::characterWidth(kPoints);
  return reporting::numberColumn(label, std::move(value), picture, kFigureX + width)
      .headedAt(labelX)
      .below(y);
}

// "Feed graphs" and "Rations graph": the title, "As at :" and today, the page, a rule.
void graphPageHeader(Report& r, Mils titleX, Mils asAtX, Mils dateX, Mils pageX) {
  Band& h = r.pageHeader();
  h.text("As at :", asAtX, kHeaderY);
  h.today("d17", dateX, kHeaderY);
  h.text(r.title(), titleX, kHeaderY).bold();
  h.text("Page : ", pageX, kHeaderY);
  // Seven digits, ending at the right margin as in the other reports.
  h.pageNumber(reporting::kPageNumberPicture, r.page.header.width - 600, kHeaderY)
      .width(600)
      .right();
  h.line(0, kHeaderRule, r.page.header.width);
  r.standardPageFooter();
}

// The graph of a block: the record's five percentages, drawn into the box of the band under the
// title the graph window gives them, the title and the names along its axis in the user's
// language.
template <class R>
void percentageBlock(Report& r, Band& d, const reporting::Rect& box, const char* graphTitle,
                     GraphSet (*points)(const R&)) {
  // The record the band prints, for its drawing: the hook runs just before the band prints.
  auto current = std::make_shared<R>();
  current->clear();
  r.onRecord([current](RunContext& run) {
    *current = run.get<R>();
    return Take::Print;
  });
  // The words the graph prints: its title, then the names along its axis.
  auto words = std::make_shared<std::vector<std::string>>(1, graphTitle);
  for (const GraphPoint& p : points(*current).points)
    words->push_back(p.name);
  d.drawing(
      box.x, box.y, box.width, box.height,
      [current, points, words](Mils w, Mils h) {
        GraphSet set = points(*current);
        for (std::size_t i = 0; i < set.points.size() && i + 1 < words->size(); ++i)
          set.points[i].name = (*words)[i + 1];
        return drawGraph(percentageGraph(std::move(set), words->front()), w, h);
      },
      words);
}

// Where a percentage report's page header places its texts, and the fields of the code and
// description that head each block.
struct PercentagePage {
  Mils titleX, asAtX, dateX, pageX;
  const char *code, *description;
  const char* graphTitle; // as the graph window shows it
};

// "Feed graphs" and "Rations graph": a block a record, in the order stored: its code and
// description, bold and underlined, its figures with their labels, and the graph of its five
// percentages.
template <class R>
std::unique_ptr<Report> percentageReport(const char* procedureName, const char* title,
                                         const PercentagePage& at, std::vector<Column> figures,
                                         const reporting::Rect& box,
                                         GraphSet (*points)(const R&)) {
  auto r = std::make_unique<Report>(procedureName, title);
  pageLayout(*r, 510);
  // A saved document is offered under the report's title, in the user's language.
  r->documentName = "%1";
  r->view<R>(reporting::kRecordOrder);
  graphPageHeader(*r, at.titleX, at.asAtX, at.dateX, at.pageX);

  Band& d = r->detail(kBlockHeight);
  // The description stands clear of the widest bold code ("WWWW").
  d.field(at.code, "s4", 63, 73).bold().underline();
  d.field(at.description, "s25", 600, 73).bold().underline();
  const ColumnTable table(kPoints, std::move(figures));
  table.headings(d, 0, false);
  table.values(d);
  percentageBlock<R>(*r, d, box, at.graphTitle, points);
  return r;
}

// The animal codes of the lines are 8 characters at most, blank-padded.
std::string animalCodeOf(const std::string& argument) {
  std::string code = argument.substr(0, 8);
  code.erase(code.find_last_not_of(' ') + 1);
  return code;
}

} // namespace

std::unique_ptr<Report> feedGraphReport() {
  return percentageReport<FLF01>(
      "PrintFeedGraph", "Feed graphs",
      {2594, 42, 698, 4885, "F01:FeedCode", "F01:Description", "Feed percentages"},
      {blockFigure("MegaJoules :", 42, "F01:MegaJoules", "N9.2B", 365),
       Column("Unit :", "F01:UnitCode", "s5", 1219).headedAt(42).below(656),
       blockFigure("Cost per unit :", 42, "F01:CostPerUnit", "N9.2B", 948),
       blockFigure("Cost per ton :", 42, "F01:FeedCost", "N9.2B", 1250)},
      kFeedGraphBox, &feedPercentages);
}

std::unique_ptr<Report> rationGraphReport() {
  // The total amount ends short of "ton", which follows it.
  constexpr Mils kTon = 1542;
  return percentageReport<FLF02>(
      "PrintRationGraph", "Rations graph",
      {2542, 31, 771, 4906, "F02:RationCode", "F02:Description", "Ration percentages"},
      {blockFigure("MegaJoules :", 21, "F02:MegaJoules", "N9.2B", 365),
       blockFigure("Cost :", 21, "F02:FeedCost", "N9.2B", 604),
       blockFigure("Cost per ton :", 21, "F02:RationCostPerTon", "N9.2B", 854),
       reporting::numberColumn("Total amount :", "F02:RationTotalAmount", "N7.3B", kTon - 40,
                               kTon - 40 - 1021)
           .headedAt(21)
           .below(1125),
       reporting::textColumn("ton", kTon).below(1125)},
      kRationGraphBox, &rationPercentages);
}

std::unique_ptr<Report> weightFeedReport(const std::string& animalCode) {
  const std::string code = animalCodeOf(animalCode);
  auto r = std::make_unique<Report>("PrintWeightFeed", "Weight:Feed ratio report for");
  pageLayout(*r, 750);
  r->page.footer.height = 0; // no page footer
  r->documentName = "%1 " + code;
  auto& lines = r->view<FLT10>(FLT10::AnimalTrCodeDateKey);
  lines.lookup<FLT90>(FLT90::TrCodeKey, {"T10:TrCode"});
  // The animal's own lines are all the view reads, not every line of the data set.
  r->rangeEquals({code});
  r->bind("Loc:AnimalCode", [code] { return Value(code); });
  r->filter("(T10:AnimalCode = Loc:AnimalCode) AND ((T10:TrCode = 1) OR (T10:TrCode = 6) OR "
            "(T10:TrCode = 9))");

  Band& h = r->pageHeader();
  h.text(r->title(), 1396, 83).bold();
  h.field("T10:AnimalCode", "s12", 3531, 83).bold();
  // Each heading stands over its third of the row and no further: left to grow, a text this
  // long would be given the room of its widest letters, past the paper's edge.
  for (Mils x : {21, 2000, 4052})
    h.text("Date       Weight      Kg feed", x, 500).bold().width(6000 - 4052);
  h.line(0, 720, r->page.header.width);

  const Mils step = reporting::lineHeight(kPoints) + 20;
  // The lines printed, for the graph that closes the animal.
  auto printed = std::make_shared<std::vector<FLT10>>();
  r->onRecord([printed](RunContext& run) {
    printed->push_back(run.get<FLT10>());
    return Take::Print;
  });

  Group& animal = r->group("T10:AnimalCode");
  Group& trCode = r->group("T10:TrCode");
  Band& head = trCode.header(step + 60);
  head.field("T10:TrCode", "n3", 10, 40).bold().underline();
  head.field("T90:Description", "s25", 271, 40).bold().underline();

  // A line is a third of the row: three stand side by side before the next row starts. The
  // figures end under their headings' words, clear of a date in the locale's long form.
  const ColumnTable line(
      kPoints,
      {{"", "T10:Date", "d17", 10},
       reporting::numberColumn("", "T10:Weight", "N7.2B", kWeightRight, kWeightRight - 615),
       reporting::numberColumn("", "T10:KgFeed", "N8.2B", kKgFeedRight, kKgFeedRight - 1229)});
  line.values(r->detail(step, 2000));

  // The closing band: the graph of the animal's lines, in date order, its legend in the user's
  // language.
  const WeightFeedGraph english = weightFeedGraph(code, {});
  auto legend = std::make_shared<std::vector<std::string>>(
      std::vector<std::string>{english.weight.description, english.feed.description});
  Band& closing = animal.footer(3063);
  closing.drawing(
      kWeightGraphBox.x, kWeightGraphBox.y, kWeightGraphBox.width, kWeightGraphBox.height,
      [printed, code, legend](Mils w, Mils h) {
        std::vector<FLT10> inDateOrder = std::move(*printed);
        printed->clear();
        std::stable_sort(inDateOrder.begin(), inDateOrder.end(),
                         [](const FLT10& a, const FLT10& b) { return a.Date < b.Date; });
        const std::string animalCode =
            inDateOrder.empty() ? code : std::string(inDateOrder.front().AnimalCode.clip());
        WeightFeedGraph g = weightFeedGraph(animalCode, inDateOrder);
        g.weight.description = (*legend)[0];
        g.feed.description = (*legend)[1];
        return drawGraph(weightFeedPicture(g), w, h);
      },
      legend);
  return r;
}

} // namespace graphs

int PRINTFEEDGRAPH(Session& session) {
  return printReport(session, *graphs::feedGraphReport());
}

int PRINTRATIONGRAPH(Session& session) {
  return printReport(session, *graphs::rationGraphReport());
}

int PRINTWEIGHTFEED(Session& session, const std::string& animalCode) {
  return printReport(session, *graphs::weightFeedReport(animalCode));
}

void registerGraphReports(ProcedureRegistry& registry, ReportCalls& calls) {
  registry.add("PRINTFEEDGRAPH", [](Session& s) { PRINTFEEDGRAPH(s); });
  registry.add("PRINTRATIONGRAPH", [](Session& s) { PRINTRATIONGRAPH(s); });
  registry.add("PRINTWEIGHTFEED", [](Session& s) {
    PRINTWEIGHTFEED(s, std::string(s.buffer<FLA01>().AnimalCode.clip()));
  });
  calls.add("PRINTFEEDGRAPH", [](Session& s, const ReportArguments&) { return PRINTFEEDGRAPH(s); });
  calls.add("PRINTRATIONGRAPH",
            [](Session& s, const ReportArguments&) { return PRINTRATIONGRAPH(s); });
  calls.add("PRINTWEIGHTFEED", [](Session& s, const ReportArguments& args) {
    return PRINTWEIGHTFEED(s, args.animalCode);
  });
}

} // namespace ptl
