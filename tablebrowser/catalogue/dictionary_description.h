#pragma once
// The data library's description of its dictionary for the table browser: every data file with
// its fields, as the dictionary declares them.

namespace ptl {

class PRODICTIONARYCLASS;
struct FileDesc;

// One file: its ADDFILE and one ADDFIELD per field in record order.
void DescribeFile(PRODICTIONARYCLASS& dictionary, const FileDesc& file);
// One ADDFILE per file (labels in order) and one ADDFIELD per field in record order.
void DescribeDictionary(PRODICTIONARYCLASS& dictionary);
// Describes the dictionary and sorts the file list by label.
void LoadDictionaryDescription(PRODICTIONARYCLASS& dictionary);

} // namespace ptl
