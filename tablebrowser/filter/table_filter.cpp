#include "tablebrowser/filter/table_filter.h"

#include "platform/base/store_files.h"
#include "platform/framework/queue.h"
#include "platform/framework/user_port.h"
#include "ui/queue_files.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <algorithm>
#include <filesystem>

#include <cstring>
#include <limits>

namespace ptl {

namespace {

bool isTextField(const FieldDesc& f) {
  return f.type == FieldType::String || f.type == FieldType::CString;
}

std::string clippedText(std::string_view s) {
  auto end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(s.substr(0, end + 1));
}

// The store's form of one comparison, when it means exactly what the evaluator means by it: a
// text field with a text constant (both compare byte by byte without trailing blanks), or a
// number field with a number (compared by value). Any other pairing is left to the evaluator.
std::optional<FieldTest> storeTest(const FileDesc& desc, const Expression::Condition& c) {
  int field = desc.fieldIndex(c.name);
  if (field < 0)
    return std::nullopt;
  const FieldDesc& f = desc.fields[field];
  FieldTest t;
  t.field = field;
  t.compare = static_cast<FieldTest::Compare>(static_cast<int>(c.compare));
  if (isTextField(f)) {
    if (!c.literal.isText())
      return std::nullopt;
    t.value = clippedText(c.literal.view());
    return t;
  }
  if (!c.literal.isNumber())
    return std::nullopt;
  // A real is read by the evaluator as a number of limited places, which the store's double
  // need not equal at the edge; reals are left to the evaluator.
  if (f.type == FieldType::Real || f.type == FieldType::SReal)
    return std::nullopt;
  Number n = c.literal.number();
  // Whole numbers and decimals are stored as integers scaled by their places.
  int places = f.type == FieldType::Decimal ? f.places : 0;
  int128 scaled = n.scaledTo(places);
  if (Number::scaled(scaled, places) == n) {
    if (scaled > std::numeric_limits<std::int64_t>::max() ||
        scaled < std::numeric_limits<std::int64_t>::min())
      return std::nullopt;
    t.value = static_cast<std::int64_t>(scaled);
  } else {
    // A constant with more places than the field: compared as a fraction of the stored units.
    double units = n.toDouble();
    for (int p = 0; p < places; ++p)
      units *= 10;
    t.value = units;
  }
  return t;
}

} // namespace

struct TableFilter::State {
  const FileDesc* desc = nullptr;
  std::string text;
  std::vector<char> buffer; // the record under test; the scope reads it
  Scope scope;
  std::optional<Expression> expression;
  std::vector<FieldTest> tests;
};

std::optional<TableFilter> TableFilter::make(const FileDesc& desc, std::string_view text,
                                             std::string* error) {
  auto state = std::make_shared<State>();
  state->desc = &desc;
  state->text = std::string(text);
  state->buffer.resize(desc.recordSize);
  clearRecord(desc, state->buffer.data());
  state->scope.bindRecord(desc, state->buffer.data());
  state->expression = Expression::parse(text, state->scope, error);
  if (!state->expression)
    return std::nullopt;
  for (const auto& c : state->expression->conditions())
    if (auto t = storeTest(desc, c))
      state->tests.push_back(*t);
  return TableFilter(std::move(state));
}

const std::string& TableFilter::text() const {
  return m_state->text;
}

const FileDesc& TableFilter::desc() const {
  return *m_state->desc;
}

bool TableFilter::test(const void* record) const {
  std::memcpy(m_state->buffer.data(), record, m_state->buffer.size());
  return m_state->expression->test(m_state->scope);
}

const std::vector<FieldTest>& TableFilter::storeTests() const {
  return m_state->tests;
}

std::function<bool(const void*)> TableFilter::predicate() const {
  return [state = m_state](const void* record) {
    std::memcpy(state->buffer.data(), record, state->buffer.size());
    return state->expression->test(state->scope);
  };
}

void TableFilter::applyTo(Cursor& cursor) const {
  cursor.setTests(m_state->tests);
  cursor.setFilter(predicate());
}

// ---- the filter editor's saved texts ----

#define FILTERTEXTQ_FIELDS(F)                                                                      \
  F(TEXTNAME, ::ptl::String<80>, "@s80", "The name of a saved text")                               \
  F(TEXT, ::ptl::String<FilterTextHistory::kMaxText>, "@s255", "The saved text")
#define FILTERTEXTQ_KEYS(K)
PTL_DECLARE_RECORD(FILTERTEXTQ, FILTERTEXTQ_FIELDS, FILTERTEXTQ_KEYS)
PTL_DEFINE_RECORD(FILTERTEXTQ, FILTERTEXTQ_FIELDS, FILTERTEXTQ_KEYS,
                  {.label = "TextQ", .prefix = "TQ"})

FilterTextHistory::FilterTextHistory(std::string directory, const std::string& title,
                                     UserPort* port)
    : m_port(port) {
  std::string name = "Filter_" + clippedText(title);
  PROQCLASS::LEGALIZEFILENAME(name);
  m_path = (std::filesystem::path(directory.empty() ? "." : directory) / (name + ".xml")).string();
}

void FilterTextHistory::load() {
  m_entries.clear();
  std::error_code ec;
  if (!std::filesystem::exists(m_path, ec))
    return;
  // The import takes what it can from a damaged file; a file that is not whole is refused here.
  // Read through the store gate: a link to a store's file, or a pipe, under the file's name is
  // refused in its words, and the texts start afresh.
  const GatedRead read = readThroughGate(m_path);
  if (!read.refusal.empty()) {
    if (m_port)
      m_port->message(read.refusal, "Filter", Icon::Exclamation);
    return;
  }
  bool whole = read.bytes.has_value();
  if (whole) {
    QXmlStreamReader xml(QByteArray::fromStdString(*read.bytes));
    while (!xml.atEnd())
      xml.readNext();
    whole = !xml.hasError();
  }
  if (!whole) {
    if (m_port)
      m_port->message("The saved filters in " + m_path + " cannot be read.|They are left out.",
                      "Filter", Icon::Exclamation);
    return;
  }
  Queue<FILTERTEXTQ> q;
  PROQCLASS io(m_port);
  if (!io.IMPORTFROMXML(m_path, q, "Filters", "Filter", 0)) {
    // Told by the import; the texts start afresh and the next save replaces the file.
    return;
  }
  for (std::int64_t i = 1; i <= q.records(); ++i) {
    q.get(i);
    m_entries.push_back({std::string(clipped(q.buffer().TEXTNAME.view())),
                         std::string(clipped(q.buffer().TEXT.view()))});
  }
}

bool FilterTextHistory::write() {
  Queue<FILTERTEXTQ> q;
  for (const auto& e : m_entries) {
    q.clearBuffer();
    q.buffer().TEXTNAME = e.name;
    q.buffer().TEXT = e.text;
    q.add();
  }
  PROQCLASS io(m_port);
  return io.EXPORTTOXML(q, "Filters", m_path, "Filter") == 1;
}

bool FilterTextHistory::save(const std::string& name, const std::string& text) {
  std::string n = clippedText(name);
  if (n.find_first_not_of(' ') == std::string::npos)
    return false;
  std::string t = text.substr(0, std::min(text.size(), kMaxText));
  auto same =
      std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.name == n; });
  if (same != m_entries.end()) {
    same->text = t;
  } else {
    auto at = std::lower_bound(m_entries.begin(), m_entries.end(), n,
                               [](const Entry& e, const std::string& k) { return e.name < k; });
    m_entries.insert(at, {n, t});
  }
  return write();
}

bool FilterTextHistory::remove(const std::string& name) {
  auto gone = std::find_if(m_entries.begin(), m_entries.end(),
                           [&](const Entry& e) { return e.name == name; });
  if (gone == m_entries.end())
    return false;
  m_entries.erase(gone);
  return write();
}

// ---- the browse window's filters ----

namespace {
const std::string kQueryFilterName = "QBEList";
}

BrowseFilters::BrowseFilters(const FileDesc& desc, UserPort* port, FilterMethod method)
    : m_desc(&desc), m_port(port), m_method(method) {}

void BrowseFilters::clear() {
  m_filter.reset();
  m_filterName.clear();
  ++m_resetCounter;
}

void BrowseFilters::setMethod(FilterMethod method) {
  if (method == m_method)
    return;
  if (m_method == FilterMethod::QueryByExample)
    resetQuery();
  else
    resetTyped();
  m_method = method;
}

BrowseFilters::Outcome BrowseFilters::setTypedFilter(const std::string& text) {
  m_filterText = text;
  if (clippedText(text).find_first_not_of(' ') == std::string::npos)
    return Outcome::Unchanged;
  std::string error;
  auto filter = TableFilter::make(*m_desc, clippedText(text), &error);
  if (!filter) {
    if (m_port)
      m_port->message(error, "Illegal filter", Icon::Exclamation);
    return Outcome::Illegal;
  }
  m_filter = std::move(filter);
  m_filterName.clear();
  ++m_resetCounter;
  return Outcome::Set;
}

void BrowseFilters::resetTyped() {
  clear();
}

std::optional<std::string> BrowseFilters::applyQuery() {
  std::string error;
  auto text = qbeFilterText(*m_desc, m_query, &error);
  std::optional<TableFilter> filter;
  if (text && !text->empty())
    filter = TableFilter::make(*m_desc, *text, &error);
  if (!text || (!text->empty() && !filter))
    return error;
  m_filter = std::move(filter);
  m_filterName = m_filter ? kQueryFilterName : std::string();
  ++m_resetCounter;
  return std::nullopt;
}

void BrowseFilters::resetQuery() {
  m_query.rows.clear();
  m_query.name.clear();
  (void)applyQuery(); // an empty query has nothing to object to
}

void BrowseFilters::applyTo(Cursor& cursor) const {
  if (m_filter) {
    m_filter->applyTo(cursor);
    return;
  }
  cursor.setTests({});
  cursor.setFilter({});
}

} // namespace ptl
