#pragma once
// A file that can no longer be read, for a while: the column of one of its fields is renamed, as
// another program converting the file to another layout would leave it. The file still opens
// (its stored layout is unchanged), but every read that takes the field fails with the store's
// error, until the object ends and the field is back with every value it held.

#include "platform/framework/file_manager.h"
#include "platform/records/testing/store_edits.h"

#include <gtest/gtest.h>

#include <string>

namespace ptl::test {

class FieldTakenAway {
public:
  FieldTakenAway(FileManager& file, std::string field) : m_file(file), m_field(std::move(field)) {
    EXPECT_TRUE(rename(m_field, away()));
  }
  ~FieldTakenAway() { EXPECT_TRUE(rename(away(), m_field)); }
  FieldTakenAway(const FieldTakenAway&) = delete;
  FieldTakenAway& operator=(const FieldTakenAway&) = delete;

private:
  std::string away() const { return m_field + "_away"; }
  DbResult rename(const std::string& from, const std::string& to) {
    if (m_file.useFile() != Level::Benign)
      return {DbStatus::Error, "the file could not be opened", 0};
    return renameColumn(m_file.database(), m_file.table().name(), from, to);
  }

  FileManager& m_file;
  std::string m_field;
};

} // namespace ptl::test
