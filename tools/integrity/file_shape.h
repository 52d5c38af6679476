#pragma once
// A data file's table compared with its description in the dictionary, as the store really holds
// it rather than as the layout it records: every field a column of its kind, every key an index
// over its fields with their order and uniqueness, every value of a numeric field a number. What
// can be put right without losing or changing a record (a key's index built again from the
// description, an index that no key has and that refuses duplicates removed) is put right and
// reported all the same; the rest is reported only.

#include "platform/records/table_shape.h"
#include "tools/integrity/store_check.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ptl {

struct ShapeFinding {
  enum class Kind {
    NoPositions,      // the table has lost its record positions
    MissingField,     // `field` has no column
    FieldKind,        // `field`'s column keeps values of another kind (`storedKind`)
    FieldOrder,       // `field`'s column compares texts otherwise than its keys need
    UnknownColumn,    // the column `name` is none of the file's fields
    KeyIndex,         // the index of `key` is missing or differs from the key (`indexFault`)
    StrayUniqueIndex, // the index `name` belongs to no key and refuses duplicate values
    StrayValues,      // `field` holds values not of its kind: `count` records, the first `first`
  };
  enum class IndexFault {
    Missing,
    AllowsDuplicates,  // not unique where the key is
    RefusesDuplicates, // unique where the key is not
    OtherFields,
    Partial, // over some of the records only
    OtherOrder,
  };

  Kind kind = Kind::NoPositions;
  int field = -1;
  int key = -1;
  std::string name{};
  ColumnKind storedKind = ColumnKind::Other;
  IndexFault indexFault = IndexFault::Missing;
  std::int64_t count = 0;
  std::int64_t first = 0;
  // Whether it was put right; when it could not be, why (Missing: a field the index needs is
  // missing; Duplicate: records share the values in `shared`; else the driver's text).
  bool mended = false;
  DbResult mendFailure{};
  std::vector<SharedValues> shared{};
};

struct ShapeCheck {
  DbResult result; // whether the table could be read at all
  std::vector<ShapeFinding> findings;
};

// Compares the table of `file` with its description; with `mend`, puts right what it safely can.
ShapeCheck checkFileShape(Database& db, const StoreTable& file, bool mend);

// The finding in plain words, beginning with the file's label, in the texts of `language`.
std::string describe(const ShapeFinding& finding, const FileDesc& desc, int language);

} // namespace ptl
