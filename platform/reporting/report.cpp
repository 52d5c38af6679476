/*
 * Builds a report's declaration: the tree of joined view files, the bands and their controls, the
 * break groups, and the filter and range settings. Bad keys, joins and ranges throw
 * std::logic_error at once. Every band is made through Report::addBand and owned by a unique_ptr
 * in m_bands, so the references handed out stay valid. The page header and footer are made in the
 * constructor; a group's header and footer and the report footer are made on their first call and
 * reused after that. Each control maker on Band goes through Band::add, and average and count are
 * built on sum.
 */
#include "platform/reporting/report.h"

#include <stdexcept>

namespace ptl::reporting {

ViewFile& ViewFile::join(const FileDesc& desc, int key, std::vector<std::string> on, JoinKind kind,
                         ManagerOf manager) {
  // A join must name one of desc's keys, so kRecordOrder (-1) is refused here, though view accepts
  // it.
  if (key < 0 || key >= static_cast<int>(desc.keys.size()))
    throw std::logic_error("a join to " + desc.label + " needs one of its keys");
  // The `on` fields give the key's leading components in order: a three-component key takes one to
  // three names, and zero or four throws.
  if (on.empty() || on.size() > desc.keys[key].components.size())
    throw std::logic_error("a join to " + desc.label + " gives between one value and one a " +
                           "component of " + desc.keys[key].label);
  // The joined file is owned here with this as its parent, and it is returned so that further
  // joins chain below it.
  m_joins.push_back(std::make_unique<ViewFile>(desc, key, kind, std::move(on), this, manager));
  return *m_joins.back();
}

// ---- bands ----

Control& Band::add(Control::Kind kind, Mils x, Mils y) {
  // m_controls is a deque, so this push_back leaves references to earlier controls valid.
  m_controls.push_back(Control(*this, kind));
  return m_controls.back().at(x, y);
}

Control& Band::text(std::string text, Mils x, Mils y) {
  Control& c = add(Control::Kind::Text, x, y);
  c.m_text = std::move(text);
  return c;
}

Control& Band::field(Source source, std::string picture, Mils x, Mils y) {
  Control& c = add(Control::Kind::Field, x, y);
  c.m_source = std::move(source);
  c.m_picture = std::move(picture);
  return c;
}

Control& Band::today(std::string picture, Mils x, Mils y) {
  return field(Source::today(), std::move(picture), x, y);
}

Control& Band::sum(Source source, std::string picture, Mils x, Mils y) {
  Control& c = add(Control::Kind::Total, x, y);
  c.m_source = std::move(source);
  c.m_picture = std::move(picture);
  c.m_total = TotalKind::Sum;
  return c;
}

Control& Band::average(Source source, std::string picture, Mils x, Mils y) {
  // Average keeps everything sum sets and changes only the total's kind.
  Control& c = sum(std::move(source), std::move(picture), x, y);
  c.m_total = TotalKind::Average;
  return c;
}

Control& Band::count(std::string picture, Mils x, Mils y) {
  // Count passes an empty Source (Kind::None), because it counts prints rather than adding a
  // value.
  Control& c = sum(Source(), std::move(picture), x, y);
  c.m_total = TotalKind::Count;
  return c;
}

Control& Band::pageNumber(std::string picture, Mils x, Mils y) {
  Control& c = add(Control::Kind::PageNumber, x, y);
  c.m_picture = std::move(picture);
  return c;
}

Control& Band::line(Mils x, Mils y, Mils width, Mils height) {
  return add(Control::Kind::Line, x, y).size(width, height);
}

Control& Band::box(Mils x, Mils y, Mils width, Mils height) {
  return add(Control::Kind::Box, x, y).size(width, height);
}

Control& Band::drawing(Mils x, Mils y, Mils width, Mils height, Drawing draw, DrawingWords words) {
  Control& c = add(Control::Kind::Drawing, x, y).size(width, height);
  c.m_drawing = std::move(draw);
  c.m_words = std::move(words);
  return c;
}

// Page bands take their heights from the page layout, so the 0 they were made with is never read.
Mils Band::height() const {
  if (m_kind == Kind::PageHeader)
    return m_report->page.header.height;
  if (m_kind == Kind::PageFooter)
    return m_report->page.footer.height;
  return m_height;
}

Mils Band::width() const {
  if (m_kind == Kind::PageHeader)
    return m_report->page.header.width;
  if (m_kind == Kind::PageFooter)
    return m_report->page.footer.width;
  // With the default layout, a width of 0 gives the area's 6000 mils.
  return m_width > 0 ? m_width : m_report->page.area.width;
}

std::string Band::name() const {
  switch (m_kind) {
  case Kind::PageHeader:
    return "page header";
  case Kind::PageFooter:
    return "page footer";
  case Kind::GroupHeader:
    // Only Group::header and footer give a band its group; levels start at 0, so the outermost
    // group's footer is "group 0 footer".
    return "group " + std::to_string(m_group->level()) + " header";
  case Kind::GroupFooter:
    return "group " + std::to_string(m_group->level()) + " footer";
  case Kind::Detail:
    return "detail";
  case Kind::Extra:
    return "band";
  case Kind::ReportFooter:
    return "report footer";
  }
  return "band";
}

Band& Group::header(Mils height) {
  // Only the first call's height counts; later calls return the same band.
  if (!m_header)
    m_header = &m_report->addBand(Band::Kind::GroupHeader, height, 0, this);
  return *m_header;
}

Band& Group::footer(Mils height) {
  if (!m_footer)
    m_footer = &m_report->addBand(Band::Kind::GroupFooter, height, 0, this);
  return *m_footer;
}

// ---- rows ----

const void* Row::record(const FileDesc& desc) const {
  // A file is matched by its descriptor's address, not its label. A Row without data, or a file
  // outside the view, throws.
  if (m_data)
    for (std::size_t i = 0; i < m_data->files.size(); ++i)
      if (m_data->files[i] == &desc)
        return m_data->records[i];
  throw std::logic_error("the file " + desc.label + " is not in the report's view");
}

bool Row::found(const FileDesc& desc) const {
  if (m_data)
    for (std::size_t i = 0; i < m_data->files.size(); ++i)
      if (m_data->files[i] == &desc)
        return m_data->found[i] != 0;
  throw std::logic_error("the file " + desc.label + " is not in the report's view");
}

// ---- the report ----

Report::Report(std::string procedureName, std::string title)
    : m_procedureName(std::move(procedureName)), m_title(std::move(title)) {
  // The page bands exist from the start, so pageHeader() and pageFooter() can dereference without
  // a check; they are the first two bands.
  m_pageHeader = &addBand(Band::Kind::PageHeader, 0, 0, nullptr);
  m_pageFooter = &addBand(Band::Kind::PageFooter, 0, 0, nullptr);
}

Band& Report::addBand(Band::Kind kind, Mils height, Mils width, const Group* group) {
  m_bands.push_back(std::make_unique<Band>(*this, kind, height, width, group));
  return *m_bands.back();
}

ViewFile& Report::view(const FileDesc& desc, int key, ManagerOf manager) {
  // Calling view again replaces the primary file and every join made under it.
  if (key < kRecordOrder || key >= static_cast<int>(desc.keys.size()))
    throw std::logic_error("the report " + m_procedureName + " reads " + desc.label +
                           " by a key it does not have");
  m_primary = std::make_unique<ViewFile>(desc, key, JoinKind::Lookup, std::vector<std::string>{},
                                         nullptr, manager);
  return *m_primary;
}

Report& Report::filter(std::string expression) {
  m_filterText = std::move(expression);
  return *this;
}

Report& Report::filter(std::function<bool(const Row&)> test) {
  m_filterFunction = std::move(test);
  return *this;
}

Report& Report::bind(std::string name, std::function<ptl::Value()> get) {
  m_bindings.push_back({std::move(name), std::move(get)});
  return *this;
}

Report& Report::range(std::vector<FieldValue> low, std::vector<FieldValue> high) {
  // The two lists must be the same length; both may be empty.
  if (low.size() != high.size())
    throw std::logic_error("a range gives as many low values as high ones");
  m_rangeLow = std::move(low);
  m_rangeHigh = std::move(high);
  return *this;
}

Mils Report::standardPageHeader(std::string pageLabel) {
  Band& h = *m_pageHeader;
  const Mils w = page.header.width;
  // The title spans the header's width, two points above the report font (12 points for a 10-point
  // font).
  h.text(m_title, 0, 0).size(w, 0).center().bold().fontSize(font.size + 2);
  h.text("as at :", 0, 280);
  h.today("d17", 520, 280);
  h.text(std::move(pageLabel), w - 1000, 280);
  h.pageNumber(kPageNumberPicture, w - 600, 280).width(600).right();
  h.line(0, 480, w);
  // 520 lies just below the rule at 480, leaving room for the column headings.
  return 520;
}

Band& Report::standardPageFooter() {
  m_pageFooter->line(0, 0, page.footer.width);
  return *m_pageFooter;
}

Group& Report::group(Source by) {
  // A group's level is the number of groups declared before it, so the first group is 0, the
  // outermost.
  m_groups.push_back(
      std::make_unique<Group>(*this, std::move(by), static_cast<int>(m_groups.size())));
  return *m_groups.back();
}

Band& Report::detail(Mils height, Mils width) {
  return addBand(Band::Kind::Detail, height, width, nullptr);
}

Band& Report::band(Mils height, Mils width) {
  return addBand(Band::Kind::Extra, height, width, nullptr);
}

Band& Report::reportFooter(Mils height) {
  if (!m_reportFooter)
    m_reportFooter = &addBand(Band::Kind::ReportFooter, height, 0, nullptr);
  return *m_reportFooter;
}

} // namespace ptl::reporting
