/*
 * Builds a TableBrowseList's model and the order it reads in. open picks the key, decides whether
 * that key's order is extended (m_append) and whether the file is small enough to load whole, then
 * gives the model a SortOrder and reloads; reload repeats only the last two steps. sortOrder
 * yields either the key or, when extended, a list of fields, and filterInto adds the expression
 * filter and the tool filter, combined. setFilter parses and test-evaluates an expression before
 * keeping it, so a bad filter leaves the old one in force.
 */
#include "tablebrowser/browse/browse_list_window.h"

#include "platform/framework/file_manager.h"
#include "tablebrowser/catalogue/pro_browse.h"

#include <cstring>

namespace ptl {

std::vector<ListColumn> listColumns(const std::vector<ColumnNameQType>& columns) {
  std::vector<ListColumn> out;
  out.reserve(columns.size());
  for (const ColumnNameQType& c : columns) {
    ListColumn l;
    l.header = c.RECORDFIELDNAME;
    l.picture = c.FIELDPICTURE;
    l.field = c.COLFIELDNO;
    l.width = c.WIDTH;
    // 'R' gives right, 'C' centred, and any other letter left.
    l.align = c.JUSTIFY == 'R'   ? Qt::AlignRight
              : c.JUSTIFY == 'C' ? Qt::AlignHCenter
                                 : Qt::AlignLeft;
    out.push_back(std::move(l));
  }
  return out;
}

TableBrowseList::TableBrowseList(PROBROWSECLASS& browser, std::vector<ColumnNameQType> columns,
                                 QObject* parent)
    : m_browser(browser), m_columns(std::move(columns)),
      m_model(new RecordListModel(*browser.FILEMANAGER, listColumns(m_columns), parent)),
      m_key(browser.BROWSEKEY), m_locatorField(browser.LOCATORFIELD) {
  // With no parent, m_owned deletes the model when the list is destroyed.
  if (!parent)
    m_owned.reset(m_model);
}

TableBrowseList::~TableBrowseList() = default;

SortOrder TableBrowseList::sortOrder() const {
  SortOrder o;
  // Extended order: the fields of m_key followed by the browser's key. Otherwise the key alone.
  if (m_append)
    o.fields = browseOrderFields(*m_browser.FILE, m_key, m_browser.BROWSEKEY, true);
  else
    o.key = m_key;
  filterInto(o);
  return o;
}

void TableBrowseList::filterInto(SortOrder& o) const {
  // Cleared first, so tests from an earlier call do not stay once the tool filter is gone.
  o.tests.clear();
  std::function<bool(const void*)> expression;
  if (m_filter && m_filter->expression) {
    std::shared_ptr<Filter> f = m_filter;
    // Captures the shared Filter, so the closure keeps it alive after m_filter is replaced. Each
    // test copies the record into the filter's own row, which the scope is bound to, and evaluates
    // it there.
    expression = [f](const void* record) {
      std::memcpy(f->row.data(), record, f->row.size());
      return f->expression->test(f->scope);
    };
  }
  std::function<bool(const void*)> tool;
  if (m_toolFilter) {
    tool = m_toolFilter->predicate();
    o.tests = m_toolFilter->storeTests();
  }
  if (expression && tool)
    o.filter = [expression, tool](const void* record) {
      // The tool filter runs first; the expression runs only on records that the tool filter
      // passes.
      return tool(record) && expression(record);
    };
  else
    o.filter = expression ? expression : tool;
}

void TableBrowseList::open(std::optional<int> key, LONG* counted) {
  if (key)
    m_key = *key;
  m_append = appendsKeyOrder(m_browser, m_key);
  LONG n = 0;
  m_fileLoaded = fileIsSmall(*m_browser.FILEMANAGER, m_browser.FILELOADEDMAX, &n);
  if (m_fileLoaded && counted)
    *counted = n;
  m_model->setFileLoaded(m_fileLoaded);
  m_model->setOrder(sortOrder());
  m_model->reload();
}

void TableBrowseList::reload() {
  m_model->setOrder(sortOrder());
  m_model->reload();
}

bool TableBrowseList::setFilter(const std::string& filter, std::string* error) {
  // Empty or all-blank text clears the filter and succeeds.
  if (filter.find_first_not_of(' ') == std::string::npos) {
    m_filter.reset();
    m_filterText.clear();
    return true;
  }
  auto f = std::make_shared<Filter>();
  const FileDesc& d = *m_browser.FILE;
  f->row.resize(d.recordSize);
  clearRecord(d, f->row.data());
  // The related files' records first: the browsed file's own fields win a bare name. A related
  // browse is filtered on the record highlighted when it opened, so the filter keeps a copy of
  // each related record as it is now; the buffers themselves move on with later browses.
  for (const RELATEDBROWSERQTYPE& r : m_browser.RELATEDBROWSERQ)
    if (r.BROWSER && r.BROWSER->FILEMANAGER && r.BROWSER->FILE != &d) {
      const auto* buffer = static_cast<const char*>(r.BROWSER->FILEMANAGER->buffer());
      // The copy is taken now. A deque does not move earlier copies when more are added, and the
      // scope is bound to their data.
      f->related.emplace_back(buffer, buffer + r.BROWSER->FILE->recordSize);
      f->scope.bindRecord(*r.BROWSER->FILE, f->related.back().data());
    }
  f->scope.bindRecord(d, f->row.data());
  std::string why;
  f->expression = Expression::parse(filter, f->scope, &why);
  if (!f->expression) {
    if (error)
      *error = why;
    return false;
  }
  // Evaluated once on the cleared row, so errors that appear only on evaluation are refused as
  // well as syntax errors.
  Value probe = f->expression->evaluate(f->scope);
  if (probe.isError()) {
    if (error)
      *error = probe.errorText();
    return false;
  }
  // Reached only on success; on either failure m_filter and m_filterText keep their old values.
  m_filter = std::move(f);
  m_filterText = filter;
  return true;
}

int TableBrowseList::locate(const std::string& text) {
  // With no locator field, returns -1 without calling the model.
  if (m_locatorField < 0)
    return -1;
  return m_model->locate(m_locatorField, text);
}

std::string TableBrowseList::orderText() const {
  const FileDesc& d = *m_browser.FILE;
  std::vector<int> fields = browseOrderFields(d, m_key, m_browser.BROWSEKEY, m_append);
  std::string out;
  for (int f : fields)
    out += (out.empty() ? "+" : ",+") + d.fieldLabel(f);
  return out;
}

} // namespace ptl
