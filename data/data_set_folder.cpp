/*
 * Looks in a data set's folder for signs that a set was used there, and words the message given
 * when its store file is missing.
 */
#include "data/data_set_folder.h"
#include "platform/base/fixed_string.h"

#include "platform/base/ini_file.h"
#include "platform/base/message_texts.h"
#include "platform/records/store.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace ptl {

namespace fs = std::filesystem;

bool holdsDataSet(const std::string& folder) {
  std::error_code ec;
  // An error from exists() is read as no settings file.
  if (fs::exists(settingsFileIn(folder), ec))
    return true;
  // A folder that cannot be listed gives an error and an empty loop, so the answer is false.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    const std::string extension = lowerAscii(entry.path().extension().string());
    // The extension is lowered first, so ".ZIP" counts; the second test matches any name that
    // begins with the store file's name.
    if (extension == ".zip" || name.rfind(kStoreFileName, 0) == 0)
      return true;
  }
  return false;
}

std::string lostStoreMessage(const std::string& folder, int language) {
  const std::string store = (fs::path(folder) / kStoreFileName).string();
  return textIn(language,
                "The data set in %1 has lost its store file %2: its data is not there, and nothing "
                "has been made in its place.|Restore the data set from its backups (Back Up / "
                "Restore). It is not opened, so that nothing is posted into an empty data set "
                "beside the backups.",
                {folder, store});
}

} // namespace ptl
