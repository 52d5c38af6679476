/*
 * Compares a data file's table as stored with the shape its description calls for, and turns each
 * difference into a ShapeFinding and then into a sentence in the user's language. checkFileShape
 * reads the stored shape and makes passes over the wanted fields, the stored columns, the wanted
 * key indexes and the stored unique indexes, in that order. Last, it scans the numeric fields that
 * matched for values of another kind. With mend set, it also rebuilds wrong key indexes and drops
 * stray declared unique indexes, recording the result on the finding. describe later renders one
 * finding against the same description.
 */
#include "tools/integrity/file_shape.h"

#include "platform/base/message_texts.h"

#include <algorithm>
#include <optional>

namespace ptl {

namespace {

using Fault = ShapeFinding::IndexFault;

// Groups of records sharing a unique key's values shown when its index cannot be built again.
constexpr int kSharedShown = 3;

// Names compare through compareNoCase, so column names that differ only in letter case count as
// the same.
bool sameName(const std::string& a, const std::string& b) {
  return compareNoCase(a, b) == 0;
}

// How the index found differs from the one its key needs; nullopt when it does not.
std::optional<Fault> indexFault(const IndexShape* found, const IndexShape& wanted) {
  // Checks run from coarsest to finest and the first difference wins, so an index over other
  // columns reports OtherFields even if its uniqueness differs too.
  if (!found)
    return Fault::Missing;
  if (found->columns.size() != wanted.columns.size())
    return Fault::OtherFields;
  for (std::size_t i = 0; i < wanted.columns.size(); ++i)
    if (!sameName(found->columns[i].column, wanted.columns[i].column))
      return Fault::OtherFields;
  // Example: found (A, B) not unique, wanted (a, b) unique; the names match without case, so the
  // result is AllowsDuplicates.
  if (found->unique != wanted.unique)
    return wanted.unique ? Fault::AllowsDuplicates : Fault::RefusesDuplicates;
  if (found->partial)
    return Fault::Partial;
  // Order and direction are checked only here, column by column, once the counts are known to be
  // equal.
  for (std::size_t i = 0; i < wanted.columns.size(); ++i)
    if (found->columns[i].order != wanted.columns[i].order ||
        found->columns[i].descending != wanted.columns[i].descending)
      return Fault::OtherOrder;
  return std::nullopt;
}

// The key's index made again from its description, or why not.
void mendKeyIndex(Database& db, const StoreTable& file, const TableShape& stored,
                  const IndexShape& wanted, ShapeFinding& finding) {
  // Every wanted column must exist in the stored table before a rebuild is tried; the first absent
  // one is recorded as a Missing failure with its name, and the function stops without touching
  // mended.
  for (const IndexColumn& column : wanted.columns)
    if (!stored.column(column.column)) {
      finding.mendFailure = {DbStatus::Missing, "no column " + column.column, 0};
      return;
    }
  finding.mendFailure = rebuildIndex(db, file.table, wanted);
  // mended is true exactly when the rebuild's result tests true.
  finding.mended = static_cast<bool>(finding.mendFailure);
  // The records in the way are shown, never deleted: which of them is right is the user's call.
  if (finding.mendFailure.status == DbStatus::Duplicate)
    findSharedValues(db, file.table, wanted, kSharedShown, &finding.shared);
}

// Other, and any kind not listed, falls to the last return.
std::string kindText(ColumnKind kind, int language) {
  switch (kind) {
  case ColumnKind::Text:
    return textIn(language, "text");
  case ColumnKind::Integer:
    return textIn(language, "whole numbers");
  case ColumnKind::Real:
    return textIn(language, "numbers");
  case ColumnKind::Other:
    break;
  }
  return textIn(language, "values of any kind");
}

// Builds the expected shape from the description alone, with an empty table name, just to read one
// field's kind; field numbers index its columns, as checkFileShape numbers them.
ColumnKind kindOfField(const FileDesc& desc, int field) {
  return expectedTableShape(desc, "").columns[static_cast<std::size_t>(field)].kind;
}

// Singular only for exactly 1; 0 and 2 both take the plural.
std::string records(std::int64_t count, int language) {
  return count == 1 ? textIn(language, "%1 record", {std::to_string(count)})
                    : textIn(language, "%1 records", {std::to_string(count)});
}

// OtherOrder breaks out to the last return, which also serves as the default.
std::string faultText(Fault fault, const std::string& key, int language) {
  switch (fault) {
  case Fault::Missing:
    return textIn(language, "the key %1 had no index", {key});
  case Fault::AllowsDuplicates:
    return textIn(language, "the index of the key %1 allowed duplicates of a unique key", {key});
  case Fault::RefusesDuplicates:
    return textIn(language, "the index of the key %1 refused duplicates that the key allows",
                  {key});
  case Fault::OtherFields:
    return textIn(language, "the index of the key %1 was over other fields", {key});
  case Fault::Partial:
    return textIn(language, "the index of the key %1 held only some of the records", {key});
  case Fault::OtherOrder:
    break;
  }
  return textIn(language, "the index of the key %1 was in another order", {key});
}

// "K1" (records 3, 7); "K2" / "5" (records 4, 9)
std::string sharedText(const std::vector<SharedValues>& shared, int language) {
  // Each group's values are quoted and joined by " / ", its record positions by ", ", and the
  // groups by "; ", which gives the two-group example above.
  std::string text;
  for (const SharedValues& s : shared) {
    std::string values;
    for (std::size_t i = 0; i < s.values.size(); ++i)
      values += (i ? " / \"" : "\"") + s.values[i] + "\"";
    std::string positions;
    for (std::size_t i = 0; i < s.positions.size(); ++i)
      positions += (i ? ", " : "") + std::to_string(s.positions[i]);
    text += (text.empty() ? "" : "; ") + textIn(language, "%1 (records %2)", {values, positions});
  }
  return text;
}

// Why a key's index that is not right stays so.
std::string mendText(const ShapeFinding& f, int language) {
  // Duplicate and Missing get their own wording; any other failure quotes the database result's
  // own text.
  if (f.mendFailure.status == DbStatus::Duplicate)
    return textIn(language,
                  "; it cannot be built again while records share the values of the key: %1",
                  {sharedText(f.shared, language)}) +
           textIn(language, ". Nothing has been deleted.");
  if (f.mendFailure.status == DbStatus::Missing)
    return textIn(language, "; it cannot be built again without its fields");
  return textIn(language, "; it could not be built again: %1", {f.mendFailure.text});
}

} // namespace

ShapeCheck checkFileShape(Database& db, const StoreTable& file, bool mend) {
  ShapeCheck check;
  const FileDesc& desc = *file.desc;
  const std::optional<TableShape> stored = readTableShape(db, file.table, &check.result);
  // If the stored shape cannot be read, the check holds only readTableShape's result and no
  // findings.
  if (!stored)
    return check;
  const TableShape wanted = expectedTableShape(db, desc, file.table);
  auto add = [&](ShapeFinding f) { check.findings.push_back(std::move(f)); };

  if (!stored->positioned)
    add({.kind = ShapeFinding::Kind::NoPositions});

  std::vector<ColumnShape> numbers; // the numeric fields kept as numbers, to look at their values
  // Each wanted field gets at most one finding, from the first case that holds: absent, kept as
  // another kind, or a text field with another compare order. Only numeric fields that pass all of
  // these go on to the value scan.
  for (std::size_t i = 0; i < wanted.columns.size(); ++i) {
    const ColumnShape& want = wanted.columns[i];
    const int field = static_cast<int>(i);
    const ColumnShape* found = stored->column(want.name);
    if (!found)
      add({.kind = ShapeFinding::Kind::MissingField, .field = field});
    else if (found->kind != want.kind)
      add({.kind = ShapeFinding::Kind::FieldKind, .field = field, .storedKind = found->kind});
    else if (want.kind == ColumnKind::Text && found->order != want.order)
      add({.kind = ShapeFinding::Kind::FieldOrder, .field = field});
    else if (want.kind != ColumnKind::Text)
      numbers.push_back({found->name, want.kind, want.order});
  }
  // Stored columns that wanted.column cannot find by name.
  for (const ColumnShape& column : stored->columns)
    if (!wanted.column(column.name))
      add({.kind = ShapeFinding::Kind::UnknownColumn, .name = column.name});

  // k is the key's number; describe reads desc.keys at this same k for the key's label.
  for (std::size_t k = 0; k < wanted.indexes.size(); ++k) {
    const IndexShape& want = wanted.indexes[k];
    const std::optional<Fault> fault = indexFault(stored->index(want.name), want);
    if (!fault)
      continue;
    ShapeFinding f{
        .kind = ShapeFinding::Kind::KeyIndex, .key = static_cast<int>(k), .indexFault = *fault};
    // mendKeyIndex fills the finding in before it is added, so its mend result travels with it.
    if (mend)
      mendKeyIndex(db, file, *stored, want, f);
    add(std::move(f));
  }
  for (const IndexShape& index : stored->indexes) {
    // Only unique indexes that no wanted index names count; an extra non-unique index refuses no
    // records and is passed over.
    if (!index.unique || wanted.index(index.name))
      continue;
    // Records the description allows would be refused. An index is no record: removing it loses
    // nothing. One the table's own definition makes cannot be removed without making it again.
    ShapeFinding f{.kind = ShapeFinding::Kind::StrayUniqueIndex, .name = index.name};
    // Without mend, or for an index the table's definition makes, mendFailure and mended stay as
    // the finding was built.
    if (mend && index.declared) {
      f.mendFailure = dropIndex(db, index.name);
      f.mended = static_cast<bool>(f.mendFailure);
    }
    add(std::move(f));
  }

  std::vector<StrayValues> stray;
  // A failed scan replaces check.result and returns, keeping the findings already gathered but
  // adding none for stray values.
  if (DbResult r = scanNumberColumns(db, file.table, numbers, &stray); !r) {
    check.result = r;
    return check;
  }
  // The field is mapped back from the stored column name through desc.fieldIndex; the count and
  // first position go into describe's sentence.
  for (const StrayValues& s : stray)
    add({.kind = ShapeFinding::Kind::StrayValues,
         .field = desc.fieldIndex(s.column),
         .count = s.count,
         .first = s.firstPosition});
  return check;
}

std::string describe(const ShapeFinding& f, const FileDesc& desc, int language) {
  // Every sentence starts with the file's heading and a colon; field stays empty when the finding
  // names no field (field below 0).
  const std::string file = fileHeading(desc.label, language) + ": ";
  const std::string field = f.field >= 0 ? desc.fieldLabel(f.field) : "";
  switch (f.kind) {
  case ShapeFinding::Kind::NoPositions:
    return file + textIn(language, "the file has lost its record positions");
  case ShapeFinding::Kind::MissingField:
    return file + textIn(language, "the field %1 is missing from the file", {field});
  case ShapeFinding::Kind::FieldKind:
    // The wanted kind is read again from the description through kindOfField, not from the
    // finding.
    return file + textIn(language, "the field %1 keeps %2 instead of %3",
                         {field, kindText(f.storedKind, language),
                          kindText(kindOfField(desc, f.field), language)});
  case ShapeFinding::Kind::FieldOrder:
    return file + textIn(language, "the field %1 does not compare texts as its keys do", {field});
  case ShapeFinding::Kind::UnknownColumn:
    return file + textIn(language, "the file has a column %1 that is none of its fields", {f.name});
  case ShapeFinding::Kind::KeyIndex:
    // A mended key index says so; otherwise mendText tells why it stays as it is.
    return file + faultText(f.indexFault, desc.keys[f.key].label, language) +
           (f.mended ? textIn(language, "; it has been built again") : mendText(f, language));
  case ShapeFinding::Kind::StrayUniqueIndex:
    // When not mended, a mendFailure that tests true gives "left as it is", and one that tests
    // false gives the drop's error text.
    return file +
           textIn(language, "an index %1 that no key has refused duplicate values", {f.name}) +
           (f.mended ? textIn(language, "; it has been removed")
            : f.mendFailure
                ? textIn(language, "; it has been left as it is")
                : textIn(language, "; it could not be removed: %1", {f.mendFailure.text}));
  case ShapeFinding::Kind::StrayValues:
    break;
  }
  // StrayValues falls out of the switch to here. An Integer field asks for a whole number and any
  // other kind for a number; for example, count 1 and first 12 read as "in 1 record (the first is
  // record 12)".
  const bool whole = kindOfField(desc, f.field) == ColumnKind::Integer;
  return file +
         textIn(language,
                "the field %1 holds something other than %2 in %3 (the first is record %4)",
                {field, whole ? textIn(language, "a whole number") : textIn(language, "a number"),
                 records(f.count, language), std::to_string(f.first)});
}

} // namespace ptl
