/*
 * Turns filter text into a TableFilter that evaluates a parsed expression against a private copy
 * of each record. It also extracts the comparisons that the record store can check itself. Copies
 * of a TableFilter share one State through a shared pointer, so a cursor's filter callback keeps
 * that State alive. BrowseFilters holds a browse window's current typed or query-by-example filter
 * and bumps a counter on every change.
 */
#include "tablebrowser/table_filter.h"

#include "platform/framework/user_port.h"

#include <cstring>
#include <limits>

namespace ptl {

namespace {

bool isTextField(const FieldDesc& f) {
  return f.type == FieldType::String || f.type == FieldType::CString;
}

// Drops trailing blanks only, so leading blanks stay. An all-blank or empty text becomes empty.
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
  // The two compare enums are converted by value, so they must list their comparisons in the same
  // order.
  t.compare = static_cast<FieldTest::Compare>(static_cast<int>(c.compare));
  if (isTextField(f)) {
    if (!c.literal.isText())
      return std::nullopt;
    t.value = clippedText(c.literal.view());
    return t;
  }
  if (!c.literal.isNumber())
    return std::nullopt;
  Number n = c.literal.number();
  if (f.type == FieldType::Real || f.type == FieldType::SReal) {
    t.value = n.toDouble();
    return t;
  }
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
  // The buffer is sized and cleared, and the scope is bound to it, before parsing, because the
  // expression resolves field names through the scope.
  state->buffer.resize(desc.recordSize);
  clearRecord(desc, state->buffer.data());
  state->scope.bindRecord(desc, state->buffer.data());
  state->expression = Expression::parse(text, state->scope, error);
  // On a parse error no filter is made, and error is left as the parser filled it.
  if (!state->expression)
    return std::nullopt;
  // Conditions that the store cannot check exactly are skipped here; the expression still tests
  // every record.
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
  // Copies recordSize bytes into the shared buffer the scope reads, so record must hold at least
  // that many bytes.
  std::memcpy(m_state->buffer.data(), record, m_state->buffer.size());
  return m_state->expression->test(m_state->scope);
}

const std::vector<FieldTest>& TableFilter::storeTests() const {
  return m_state->tests;
}

void TableFilter::applyTo(Cursor& cursor) const {
  cursor.setTests(m_state->tests);
  // Captures the shared state rather than this, so the cursor's filter stays valid after this
  // TableFilter is gone.
  cursor.setFilter([state = m_state](const void* record) {
    std::memcpy(state->buffer.data(), record, state->buffer.size());
    return state->expression->test(state->scope);
  });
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

// Switching away resets the old method's filter, so a filter made under one method never stays in
// force under the other. Setting the same method does nothing.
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
  // Blank text leaves the current filter in place and returns Unchanged, although the text itself
  // is kept.
  if (clippedText(text).find_first_not_of(' ') == std::string::npos)
    return Outcome::Unchanged;
  std::string error;
  auto filter = TableFilter::make(*m_desc, clippedText(text), &error);
  // An illegal text is reported, and the previous filter stays in force.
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

bool BrowseFilters::applyQuery() {
  std::string error;
  auto text = qbeFilterText(*m_desc, m_query, &error);
  std::optional<TableFilter> filter;
  // Empty query text clears the filter. A failed conversion or an unparsable text is reported and
  // keeps the previous filter.
  if (text && !text->empty())
    filter = TableFilter::make(*m_desc, *text, &error);
  if (!text || (!text->empty() && !filter)) {
    if (m_port)
      m_port->message(error, "Data Filter Center", Icon::Exclamation);
    return false;
  }
  m_filter = std::move(filter);
  m_filterName = m_filter ? kQueryFilterName : std::string();
  ++m_resetCounter;
  return true;
}

// Empties the query's rows and name, then applies it, which runs qbeFilterText on no rows.
void BrowseFilters::resetQuery() {
  m_query.rows.clear();
  m_query.name.clear();
  applyQuery();
}

void BrowseFilters::applyTo(Cursor& cursor) const {
  if (m_filter) {
    m_filter->applyTo(cursor);
    return;
  }
  // With no filter, both the store tests and the callback are cleared, so nothing from an earlier
  // filter remains on the cursor.
  cursor.setTests({});
  cursor.setFilter({});
}

} // namespace ptl
