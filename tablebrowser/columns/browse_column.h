#pragma once
// One list column of a table browse: the browse window lays the columns out
// (browse/browse_routines.h), the column tools hide them and make them read-only.

#include "platform/base/types.h"

#include <string>

namespace ptl {

// One list column of the browse.
struct ColumnNameQType {
  int COLFIELDNO = -1;         // the record's field (0-based)
  std::string QUEUECOLNAME;    // "F0001"
  std::string RECORDCOLNAME;   // "A01:AnimalCode": the key of the settings file
  std::string RECORDFIELDNAME; // "AnimalCode": the header
  std::string EXPORTFIELDNAME;
  std::string FIELDPICTURE;
  int DEFAULTWIDTH = 0;
  int WIDTH = 0; // the width the column opens with (0 = hidden)
  BYTE UPDATECOL = 0, HIDECOL = 0, FORMATCOL = 0, FORMATFOREXPORT = 0;
  BYTE REPLACE = 0, FINDTYPE = 0, FINDCASE = 0;
  std::string FINDSTRING, REPLACESTRING;
  char JUSTIFY = 'L'; // 'L', 'R' or 'C'
  int INDENT = 0;
};

} // namespace ptl
