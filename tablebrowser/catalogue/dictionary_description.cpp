/*
 * Feeds the data library's file descriptions into a PRODICTIONARYCLASS: each file becomes one
 * ADDFILE followed by one ADDFIELD per field, files are taken in order of their message name, and
 * the dictionary's own file list is then sorted by file name.
 */
#include "tablebrowser/catalogue/dictionary_description.h"

#include "data/dictionary.h"
#include "tablebrowser/catalogue/pro_dictionary.h"

#include <algorithm>
#include <vector>

namespace ptl {

void DescribeFile(PRODICTIONARYCLASS& dictionary, const FileDesc& file) {
  // Only a Text driver is described as "ASCII"; every other driver is described as "TOPSPEED".
  dictionary.ADDFILE(file.messageName, file.description, file.prefix,
                     file.driver == Driver::Text ? "ASCII" : "TOPSPEED");
  for (const FieldDesc& fd : file.fields)
    dictionary.ADDFIELD(fd.name, fd.description, fieldTypeName(fd.type), fd.picture, {}, 0, 0, 0,
                        0);
}

void DescribeDictionary(PRODICTIONARYCLASS& dictionary) {
  // Described by the names files show (the backup register as "Ovsy01"), in label order.
  std::vector<const FileDesc*> files = dictionaryFiles();
  // A stable sort keeps the order dictionaryFiles() gives for files with equal names.
  std::stable_sort(files.begin(), files.end(), [](const FileDesc* a, const FileDesc* b) {
    return a->messageName < b->messageName;
  });
  for (const FileDesc* f : files)
    DescribeFile(dictionary, *f);
}

void LoadDictionaryDescription(PRODICTIONARYCLASS& dictionary) {
  DescribeDictionary(dictionary);
  // The list is sorted only when FILEDEFQ() returns a queue.
  if (FileDefQueue* q = dictionary.FILEDEFQ())
    std::stable_sort(q->entries.begin(), q->entries.end(),
                     [](const FILEDEFQTYPE& a, const FILEDEFQTYPE& b) {
                       return a.FILENAME.view() < b.FILENAME.view();
                     });
}

} // namespace ptl
