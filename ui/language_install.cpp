/*
 * Writes a shipped language file into the four tables of a program folder's language file, and
 * builds that shipped file from parsed sources. shippedLanguageFile turns source languages and
 * structures into rows plus one packed definition per structure and language. installLanguageFile
 * opens the tables through a private Tables session and upserts inside one transaction, in a fixed
 * order: languages, control types, structure rows, then definitions. Structure rows come first so
 * each definition can carry its structure's number. A changed design text is compared and remapped
 * before the shipped definitions overwrite it.
 */
#include "ui/language_install.h"

#include "platform/base/fixed_string.h"
#include "platform/framework/session.h"
#include "platform/records/store.h"

#include <algorithm>
#include <set>

namespace ptl {

namespace {

// The installation's own connection to the language file's tables.
class Tables {
public:
  // Each table's disk name is fixed from the folder and prefix before open() runs. The errors
  // pointer makes the session report into m_errors, which errorText() reads.
  Tables(const std::string& folder, const std::string& prefix) {
    m_session.errors = &m_errors;
    name<PRO100>(folder, prefix, "pro100");
    name<PRO101>(folder, prefix, "pro101");
    name<PRO102>(folder, prefix, "pro102");
    name<PRO110>(folder, prefix, "pro110");
  }

  template <class R> FileManagerT<R>& file() { return m_session.access<R>(); }
  std::string errorText() const { return m_errors.context().errorText; }

  // Opens the tables in a fixed order with CREATE set, so a missing table is created. The first
  // table that does not open at the Benign level stops the rest, and error gets its disk name and
  // the driver's text, joined by "|".
  bool open(std::string& error) {
    for (FileManager* f : std::initializer_list<FileManager*>{&file<PRO100>(), &file<PRO101>(),
                                                              &file<PRO102>(), &file<PRO110>()}) {
      f->CREATE = true;
      if (f->open() != Level::Benign) {
        error = "Open " + f->diskName() + "|" + errorText();
        return false;
      }
    }
    return true;
  }

private:
  template <class R>
  void name(const std::string& folder, const std::string& prefix, const char* table) {
    std::string disk = languageTableName(folder, prefix, table);
    m_session.access<R>().setDiskNameSource([disk] { return disk; });
  }

  ErrorHandler m_errors; // shows nothing: the installation reports its own failure
  Session m_session;
};

// Writes the buffer's record as a new row or over the row its key found.
template <class R>
bool put(FileManagerT<R>& f, bool exists, std::string& error, const std::string& what) {
  // exists picks the call: true updates the row the buffer was fetched into, false inserts the
  // buffer as a new row. On failure error names the item, e.g. "Language 2: <driver text>".
  if ((exists ? f.tryUpdate() : f.tryInsert()) == Level::Benign)
    return true;
  error = what + ": " + f.errors().context().errorText;
  return false;
}

} // namespace

// Languages become PRO100 rows in list order. Each structure gets one packed definition for every
// listed language, in that same order, so three languages give each structure three definitions.
ShippedLanguageFile shippedLanguageFile(const std::vector<SourceLanguage>& languages,
                                        const ControlTypeList& controlTypes,
                                        const std::vector<SourceStructure>& structures) {
  ShippedLanguageFile shipped;
  for (const SourceLanguage& l : languages) {
    PRO100 row;
    row.TAALNO = l.number;
    row.TAALBESKRYF = l.name;
    row.KIESTAALBYSKRIF = l.chooseCaption;
    row.TAALBYSKRIF = l.word;
    row.KIESBYSKRIF = l.choose;
    row.KLAARBYSKRIF = l.close;
    row.HELPBYSKRIF = l.help;
    shipped.languages.push_back(row);
  }
  shipped.controlTypes = controlTypes;
  for (const SourceStructure& s : structures) {
    ShippedStructure out{s.application, s.procedure, s.structure, s.type(), {}};
    for (const SourceLanguage& l : languages)
      out.definitions.emplace_back(l.number, sourceDefinition(s, l.number));
    shipped.structures.push_back(std::move(out));
  }
  return shipped;
}

InstallResult installLanguageFile(const std::string& folder, const std::string& prefix,
                                  const ShippedLanguageFile& shipped) {
  InstallResult result;
  Tables tables(folder, prefix);
  if (!tables.open(result.error))
    return result;
  auto& f100 = tables.file<PRO100>();
  auto& f101 = tables.file<PRO101>();
  auto& f102 = tables.file<PRO102>();
  auto& f110 = tables.file<PRO110>();

  // Every early return below leaves result.ok false with error set; only a commit that succeeds
  // makes it true.
  Transaction transaction(f100.database());
  if (!transaction.began()) {
    result.error = "Begin: " + transaction.began().text;
    return result;
  }
  std::string& error = result.error;

  // Only the key goes into a cleared buffer, so the fetch decides between update and insert. After
  // that the shipped row replaces the whole buffer.
  for (const PRO100& l : shipped.languages) {
    f100.record.clear();
    f100.record.TAALNO = l.TAALNO;
    const bool exists = f100.tryFetch(PRO100::TAALNOKEY) == Level::Benign;
    f100.record = l;
    if (!put(f100, exists, error, "Language " + std::to_string(l.TAALNO)))
      return result;
  }
  // Same fetch-then-put pattern, keyed by type number. Only the name and the three flags are
  // written, so other fields of an existing row keep what the fetch read.
  for (const ControlTypeEntry& t : shipped.controlTypes) {
    f110.record.clear();
    f110.record.CONTROLEQNO = t.type;
    const bool exists = f110.tryFetch(PRO110::CONTROLEQNOKEY) == Level::Benign;
    f110.record.CONTROLNAAM = t.name;
    f110.record.TEXTTOELAATBAAR = t.text;
    f110.record.HLPTOELAATBAAR = t.message;
    f110.record.TIPTOELAATBAAR = t.tip;
    if (!put(f110, exists, error, "Control type " + std::to_string(t.type)))
      return result;
  }

  // New structures are numbered after the highest one.
  LONG last = 0;
  // Setting the structure-number key and reading the previous row gives the highest number. With
  // 41 as highest, the next two new structures get 42 and 43; with an empty table they get 1 and
  // 2.
  f101.set(PRO101::STRUKTUURNOKEY);
  if (f101.tryPrevious() == Level::Benign)
    last = f101.record.STRUKTUURNO;

  for (const ShippedStructure& s : shipped.structures) {
    const std::string what = s.application + " " + s.procedure + " " + s.structure;
    std::set<SHORT> shippedLanguages;
    for (const auto& d : s.definitions)
      shippedLanguages.insert(d.first);

    f101.record.clear();
    f101.record.APPNAAM = s.application;
    f101.record.PROCNAAM = s.procedure;
    f101.record.STRUKTUURNAAM = s.structure;
    // A structure is found by application, procedure and structure name. An unknown one is
    // inserted with the next number and counted in added. Either way the buffer then holds the row
    // whose number the definitions use.
    const bool known = f101.tryFetch(PRO101::STRUKTUURIDKEY) == Level::Benign;
    if (!known) {
      f101.record.clear();
      f101.record.STRUKTUURNO = ++last;
      f101.record.APPNAAM = s.application;
      f101.record.PROCNAAM = s.procedure;
      f101.record.STRUKTUURNAAM = s.structure;
      f101.record.TIPE = s.type;
      if (!put(f101, false, error, what))
        return result;
      ++result.added;
    }
    PRO101 structure = f101.record;

    // The design texts as they were, to carry a yard's own languages over to a changed design.
    const auto design = std::find_if(s.definitions.begin(), s.definitions.end(),
                                     [](const auto& d) { return d.first == 1; });
    // Only a known structure with a shipped language-1 definition is compared against its stored
    // language-1 row. This must happen before the loop below overwrites that row, because the
    // yard's translations were made against the stored text.
    if (known && design != s.definitions.end()) {
      f102.record.clear();
      f102.record.STRUKTUURNO = structure.STRUKTUURNO;
      f102.record.TAALNO = 1;
      if (f102.tryFetch(PRO102::STRUKTUURNOKEY) == Level::Benign &&
          clipped(f102.record.DEFINISIE.view()) != clipped(design->second)) {
        ++result.replaced;
        const std::string before(f102.record.DEFINISIE.view());
        // Remapping needs control lists on both sides, so it is skipped when either the stored or
        // the shipped type is a single text. The structure is still marked changed below.
        if (structure.TIPE != kTypeSingleText && s.type != kTypeSingleText) {
          const ControlList oldDesign = unpackDefinition(before);
          const ControlList newDesign = unpackDefinition(design->second);
          // The yard's languages are listed first and rewritten afterwards.
          std::vector<SHORT> own;
          f102.record.STRUKTUURNO = structure.STRUKTUURNO;
          f102.record.TAALNO = 0;
          f102.setAt(PRO102::STRUKTUURNOKEY);
          // The walk starts at language 0 of this structure and stops at the first row of another
          // structure. Shipped languages are left out because the loop below writes them anyway.
          while (f102.tryNext() == Level::Benign &&
                 f102.record.STRUKTUURNO == structure.STRUKTUURNO)
            if (!shippedLanguages.count(f102.record.TAALNO))
              own.push_back(f102.record.TAALNO);
          for (SHORT language : own) {
            f102.record.STRUKTUURNO = structure.STRUKTUURNO;
            f102.record.TAALNO = language;
            // Each listed language is fetched again because the walk moved the buffer. A row that
            // no longer fetches is skipped rather than failing the installation.
            if (f102.tryFetch(PRO102::STRUKTUURNOKEY) != Level::Benign)
              continue;
            const ControlList translated = unpackDefinition(f102.record.DEFINISIE.view());
            f102.record.DEFINISIE = packDefinition(
                remapLanguage(oldDesign, newDesign, translated, shipped.controlTypes));
            if (!put(f102, true, error, what + " language " + std::to_string(language)))
              return result;
          }
        }
        // The design changed: a translator of the yard's own languages may want to look.
        f101.record = structure;
        // Only here does a known structure's TIPE take the shipped type, so a type change reaches
        // it only together with a changed design text.
        f101.record.GEWYSIG = 1;
        f101.record.TIPE = s.type;
        if (!put(f101, true, error, what))
          return result;
      }
    }

    for (const auto& [language, definition] : s.definitions) {
      f102.record.clear();
      f102.record.STRUKTUURNO = structure.STRUKTUURNO;
      f102.record.TAALNO = language;
      const bool exists = f102.tryFetch(PRO102::STRUKTUURNOKEY) == Level::Benign;
      // The key fields are set again so an insert carries them, whatever a failed fetch left in
      // the buffer.
      f102.record.STRUKTUURNO = structure.STRUKTUURNO;
      f102.record.TAALNO = language;
      f102.record.DEFINISIE = definition;
      if (!put(f102, exists, error, what + " language " + std::to_string(language)))
        return result;
    }
  }

  if (DbResult r = transaction.commit(); !r) {
    error = "Commit: " + r.text;
    return result;
  }
  result.ok = true;
  return result;
}

} // namespace ptl
