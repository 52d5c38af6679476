/*
 * Tests PRORECORDEDITCLASS, which turns a record's layout into one row per field element, builds a
 * RecordEditForm from those rows, and on Save or Cancel weighs the buffer against a copy kept from
 * when the form opened. Layout tests feed it LayoutRecord, a map-backed EditedRecord; confirmation
 * tests wrap an FLC10 or FLA01 buffer in DescribedRecord; data tests bind it to a file and key
 * through the camps-and-animals fixture. RUNFORM plays the user at the open form, and answers
 * queued on the ScriptedUserPort decide each question, whose text, caption and buttons the tests
 * read back. Export tests cover the form's file name, its CSV and XML texts and writing them to
 * disk.
 */
#include "tablebrowser/edit/record_editor.h"

#include "data/dictionary.h"
#include "data/tests/data_set_test.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"
#include "tablebrowser/edit/tests/edit_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace ptl;

namespace {

// A record with arrays, groups and fields declared over others, as the dictionary's own files have
// none: its values are kept as texts per field and element.
class LayoutRecord : public EditedRecord {
public:
  // Each field is given as label, total size, element count, group flag and offset: "PRE:Name" is
  // 120 bytes over 12 elements, so each element holds 10.
  explicit LayoutRecord(std::vector<RecordLayoutField> fields) : m_fields(std::move(fields)) {}
  std::vector<RecordLayoutField> layout() const override { return m_fields; }
  // An element never stored reads as empty text.
  std::string valueText(int field, int element) const override {
    auto it = m_values.find({field, element});
    return it == m_values.end() ? "" : it->second;
  }
  // Every text is taken as is and the last argument is ignored, so no value is refused here.
  Attempt storeText(int field, int element, std::string_view text, std::string_view) override {
    m_values[{field, element}] = std::string(text);
    return Attempt::done();
  }
  // One "field,element=text" line per value in map key order, so equal values always give equal
  // bytes; differs relies on that.
  std::vector<char> bytes() const override {
    std::string all;
    for (const auto& [k, v] : m_values)
      all += std::to_string(k.first) + "," + std::to_string(k.second) + "=" + v + "\n";
    return {all.begin(), all.end()};
  }
  // The reverse of bytes: sscanf reads the two numbers before '=' and the text is everything after
  // the first '=', so "2,5=a=b" restores element {2,5} as "a=b".
  void restore(const std::vector<char>& bytes) override {
    m_values.clear();
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    while (std::getline(in, line)) {
      int f = 0, e = 0;
      auto eq = line.find('=');
      std::sscanf(line.c_str(), "%d,%d", &f, &e);
      m_values[{f, e}] = line.substr(eq + 1);
    }
  }
  // Any added, removed or changed value makes the bytes differ from the copy.
  bool differs(const std::vector<char>& copy) const override { return bytes() != copy; }

private:
  std::vector<RecordLayoutField> m_fields;
  // Keyed by field and element, as the editor passes them to valueText and storeText.
  std::map<std::pair<int, int>, std::string> m_values;
};

// Each row's FIELDNAME in queue order.
std::vector<std::string> names(const RecordFieldQueue& q) {
  std::vector<std::string> out;
  for (const auto& r : q)
    out.push_back(r.FIELDNAME);
  return out;
}

} // namespace

// The queue has 27 rows: Code, 12 Name elements, 9 Digit elements, Note, Huge, the Pair group and
// its two members. Element suffixes take two digits for 12 elements and one for 9, and each Name
// row carries a twelfth of its 120 bytes.
TEST(RecordEditor, ArraysGetOneRowPerElementNamedAsTheyShouldBe) {
  LayoutRecord rec({
      {"PRE:Code", 8, 1, false, 0},
      {"PRE:Name", 120, 12, false, 8}, // STRING(10), 12 elements
      {"PRE:Digit", 9, 9, false, 128},
      {"PRE:Note|external", 300, 1, false, 140},
      {"PRE:Huge", 5000, 1, false, 440},
      {"PRE:Pair", 4, 1, true, 5440}, // a group and its first member at one address
      {"PRE:PairA", 2, 1, false, 5440},
      {"PRE:PairB", 2, 1, false, 5442},
  });
  ScriptedUserPort port;
  PRORECORDEDITCLASS editor(&port);
  std::vector<std::string> shown;
  // SHOWQUEUE is called with a title where the editor would show a list; collecting the titles
  // lets the test see which lists appeared.
  editor.SHOWQUEUE = [&](const std::string& title, const auto&) { shown.push_back(title); };
  editor.INIT(rec, "Test");

  const auto& q = editor.RECORDFIELDQ();
  auto n = names(q);
  ASSERT_EQ(q.size(), 1u + 12 + 9 + 1 + 1 + 3);
  EXPECT_EQ(n[0], "Code");
  EXPECT_EQ(n[1], "Name_01");
  EXPECT_EQ(n[12], "Name_12");
  EXPECT_EQ(n[13], "Digit_1");
  EXPECT_EQ(q[1].FIELDSIZE, 10);
  // Row 12 is Name's last element: DIMNO counts elements from 1 and FIELDNO numbers fields from 1,
  // Name being the second.
  EXPECT_EQ(q[12].DIMNO, 12);
  EXPECT_EQ(q[12].FIELDNO, 2);
  EXPECT_EQ(q[22].FIELDLABEL, "PRE:Note") << "the label is cut at its bar";
  EXPECT_EQ(q[24].ISGROUP, 1);
  // Rows 24 to 26 are Pair, PairA and PairB, fields 6 to 8. The group's ISOVER names field 7,
  // PairA, which starts at its address, and PairA's SAMEAS points back to the group, field 6.
  EXPECT_EQ(q[24].ISOVER, 7);
  EXPECT_EQ(q[25].SAMEAS, 6);

  // One reference per row, in label order, all elements of an array under one label.
  const auto& refs = editor.FIELDREFQ();
  // FIELDREFQ holds one entry per row, ordered by lowercased label, so all 12 of Name's elements
  // sit under "pre:name".
  ASSERT_EQ(refs.size(), q.size());
  EXPECT_TRUE(std::is_sorted(refs.begin(), refs.end(), [](const auto& a, const auto& b) {
    return a.FIELDLABEL < b.FIELDLABEL;
  }));
  EXPECT_EQ(std::count_if(refs.begin(), refs.end(),
                          [](const auto& r) { return r.FIELDLABEL == "pre:name"; }),
            12);

  // The dictionary's dimensions name the elements by their subscripts, row-major.
  editor.SETFIELD("PRE:Name", "string", "@s10", "", 3, 4);
  // After SETFIELD gives Name 3 by 4 dimensions, elements are numbered row-major: element 5 is the
  // first of the second row, [2,1], and element 12 is [3,4]. The type "string" marks the rows as
  // strings and the picture is kept.
  n = names(q);
  EXPECT_EQ(n[1], "Name[1,1]");
  EXPECT_EQ(n[4], "Name[1,4]");
  EXPECT_EQ(n[5], "Name[2,1]");
  EXPECT_EQ(n[12], "Name[3,4]");
  EXPECT_EQ(q[5].ISSTRINGFIELD, 1);
  EXPECT_EQ(q[5].FIELDPICTURE, "@s10");
  // An unknown label changes nothing and is told once through SHOWQUEUE, with the label in its
  // title.
  editor.SETFIELD("PRE:Missing", "LONG", "@n5");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "SetField - Label not in buffer - FieldLabel: PRE:Missing");

  LONG a, b, c, d;
  // Element 13 of a 2 by 3 by 4 array: each first subscript covers 12 elements, so 13 is the first
  // of the second block, [2,1,1], and 24 is the last, [2,3,4]; a single dimension of 12 gives just
  // [7].
  EXPECT_EQ(PRORECORDEDITCLASS::DIMSFROMDIMNO(13, 2, 3, 4, 0, a, b, c, d), "[2,1,1]");
  EXPECT_EQ(PRORECORDEDITCLASS::DIMSFROMDIMNO(24, 2, 3, 4, 0, a, b, c, d), "[2,3,4]");
  EXPECT_EQ(PRORECORDEDITCLASS::DIMSFROMDIMNO(7, 12, 0, 0, 0, a, b, c, d), "[7]");

  // Hiding an array hides every element; disabling it makes only the first read-only.
  editor.HIDEFIELD("PRE:Name", 1);
  // Hiding Name removes all 12 of its rows from the form; disabling Digit marks only Digit_1, as
  // rows 1 and 2 show below.
  editor.DISABLEFIELD("PRE:Digit", 1);
  RecordEditForm form = editor.makeForm(&rec, "Test", 0, nullptr);
  std::vector<std::string> rows;
  for (const auto& r : form.rows)
    rows.push_back(r.FIELDNAME);
  // Shown: Code, Digit_1..9, Note (multi-line); not Huge (too long), not the group, which has
  // a field over it, but both of its members.
  ASSERT_EQ(rows.size(), 1u + 9 + 1 + 2);
  EXPECT_EQ(rows[1], "Digit_1");
  EXPECT_EQ(form.rows[1].DISABLED, 1);
  EXPECT_EQ(form.rows[2].DISABLED, 0);
  EXPECT_EQ(rows[10], "Note");
  // Note's 300 bytes make it a text row, while Code stays a single line; PairA's name shows with
  // only its first letter capital.
  EXPECT_EQ(form.rows[10].ISTEXT, 1);
  EXPECT_EQ(form.rows[0].ISTEXT, 0);
  EXPECT_EQ(rows[11], "Paira");
}

// A group with four elements is not expanded: listing stops at it, so After is lost too, and the
// port shows one exclamation naming the group.
TEST(RecordEditor, ADimensionedGroupEndsTheFieldList) {
  LayoutRecord rec({
      {"PRE:Code", 8, 1, false, 0},
      {"PRE:Lines", 40, 4, true, 8},
      {"PRE:After", 4, 1, false, 48},
  });
  ScriptedUserPort port;
  PRORECORDEDITCLASS editor(&port);
  editor.INIT(rec);
  EXPECT_EQ(names(editor.RECORDFIELDQ()), std::vector<std::string>{"Code"});
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "Dimensioned groups not implemented: PRE:Lines");
  EXPECT_EQ(port.shown[0].caption, "Ignore rest of columns");
  EXPECT_EQ(port.shown[0].icon, Icon::Exclamation);
}

// Each case sets CONFIRMSAVE and CASCADEUPDATES, optionally changes the description, queues the
// button to press and checks EDIT's result, the question asked and the buffer. CASCADEUPDATES 1
// puts "Cascade" where "Yes" would be, and 2 offers both and asks even when CONFIRMSAVE is 0. With
// nothing changed no question is asked: the result is kEditSave, or kEditUnchanged when the
// cascade choice is offered.
TEST(RecordEditor, SaveResultsFollowTheConfirmationAndCascadeSettings) {
  struct Case {
    BYTE confirm;
    BYTE cascade;
    bool change;
    int answer; // button pressed, 0 when no question is expected
    std::vector<std::string> buttons;
    BYTE result;
  };
  // For {1, 2, true, 2, ...} the second of Yes, Cascade and No is pressed, so EDIT returns
  // kEditCascade and the buffer holds "South".
  const std::vector<Case> cases = {
      {0, 0, true, 0, {}, kEditSave},
      {0, 1, true, 0, {}, kEditCascade},
      {1, 0, true, 1, {"Yes", "No"}, kEditSave},
      {1, 0, true, 2, {"Yes", "No"}, kEditNothing},
      {1, 1, true, 1, {"Cascade", "No"}, kEditCascade},
      {1, 1, true, 2, {"Cascade", "No"}, kEditNothing},
      {0, 2, true, 1, {"Yes", "Cascade", "No"}, kEditSave},
      {1, 2, true, 2, {"Yes", "Cascade", "No"}, kEditCascade},
      {1, 2, true, 3, {"Yes", "Cascade", "No"}, kEditNothing},
      {1, 0, false, 0, {}, kEditSave},
      {1, 2, false, 0, {}, kEditUnchanged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "confirm " << int(c.confirm) << " cascade " << int(c.cascade) << " change "
                 << c.change << " answer " << c.answer);
    FLC10 camp;
    camp.clear();
    camp.CampCode = "K1";
    camp.CampDesc = "North";
    DescribedRecord rec(FLC10::desc(), &camp);
    ScriptedUserPort port;
    PRORECORDEDITCLASS editor(&port);
    editor.INIT(rec, "Camps");
    editor.CONFIRMSAVE = c.confirm;
    editor.CASCADEUPDATES = c.cascade;
    // EDIT calls RUNFORM with the open form and returns what it returns; form.save asks the queued
    // question and gives the result.
    editor.RUNFORM = [&](RecordEditForm& form) -> BYTE {
      if (c.change) {
        EXPECT_TRUE(form.setValue(1, "South"));
      }
      if (c.answer)
        port.answerChoice(c.answer);
      auto r = form.save(&port);
      EXPECT_TRUE(r.has_value());
      return r.value_or(0);
    };
    EXPECT_EQ(editor.EDIT(rec, "Camps"), c.result);
    if (c.answer) {
      ASSERT_EQ(port.shown.size(), 1u);
      EXPECT_EQ(port.shown[0].text, "Record changed - Save changes");
      EXPECT_EQ(port.shown[0].caption, "Confirm");
      EXPECT_EQ(port.shown[0].icon, Icon::Question);
      EXPECT_EQ(port.shown[0].buttons, c.buttons);
    } else {
      EXPECT_TRUE(port.shown.empty());
    }
    // "No" (and nothing changed) leaves the buffer exactly as it was.
    const bool saved = c.change && c.result != kEditNothing;
    EXPECT_EQ(camp.CampDesc, saved ? "South" : "North");
  }
}

// Cancel after a change asks "Discard changes": answer 2, No, keeps the form open, and answer 1,
// Yes, closes it and puts the buffer back as it was, here with a blank description.
TEST(RecordEditor, CancelAsksBeforeDiscardingAndRestoresTheBuffer) {
  FLC10 camp;
  camp.clear();
  camp.CampCode = "K1";
  DescribedRecord rec(FLC10::desc(), &camp);
  ScriptedUserPort port;
  PRORECORDEDITCLASS editor(&port);
  editor.INIT(rec);
  editor.CONFIRMSAVE = 1;
  RecordEditForm form = editor.makeForm(&rec, "Camps", 0, nullptr);
  ASSERT_TRUE(form.setValue(1, "Changed"));
  port.answerChoice(2);
  EXPECT_FALSE(form.cancel(&port)) << "No goes back to the list";
  EXPECT_EQ(port.shown.back().text, "Record changed - Discard changes");
  EXPECT_EQ(port.shown.back().buttons, (std::vector<std::string>{"Yes", "No"}))
      << "the browser's own buttons, as those of \"Save changes\"";
  port.answerChoice(1);
  EXPECT_TRUE(form.cancel(&port));
  EXPECT_TRUE(camp.CampDesc.blank());

  // Read-only: nothing to discard, Close instead of Cancel and no Save.
  editor.READONLY = 1;
  // READONLY set on the editor applies to the next form it makes.
  RecordEditForm shown = editor.makeForm(&rec, "Camps", 0, nullptr);
  EXPECT_EQ(shown.cancelText(), "Close");
  for (const auto& r : shown.rows)
    EXPECT_EQ(r.DISABLED, 1);
  EXPECT_EQ(shown.setValue(1, "x"), Attempt::failedQuietly());
}

// PurchaseMass is shown through @n10.2, so 250 reads "250.00". A refused text leaves both the row
// and the buffer at that value, and the failure names the text and the field.
TEST(RecordEditor, TextThatIsNoNumberIsRefusedAndTheFormStaysOpen) {
  FLA01 animal;
  animal.clear();
  animal.PurchaseMass = *Number::parse("250");
  DescribedRecord rec(FLA01::desc(), &animal);
  ScriptedUserPort port;
  PRORECORDEDITCLASS editor(&port);
  editor.INIT(rec);
  editor.SETFIELD("A01:PurchaseMass", "DECIMAL", "@n10.2");
  RecordEditForm form = editor.makeForm(&rec, "Animals", 0, nullptr);
  std::size_t mass = 0;
  while (mass < form.rows.size() && form.rows[mass].FIELDNAME != "PurchaseMass")
    ++mass;
  ASSERT_LT(mass, form.rows.size());
  const Attempt refused = form.setValue(mass, "12kg");
  EXPECT_EQ(refused.failure,
            "\"12kg\" is not a valid number A01:PurchaseMass.|The field keeps its value.");
  EXPECT_EQ(form.rows[mass].FIELDVALUE, "250.00");
  EXPECT_EQ(animal.PurchaseMass.toString(), "250.00");

  // A value put straight into the list is checked by Save as well.
  form.rows[mass].FIELDVALUE = "abc";
  // current starts on row 0 so the test sees Save move it to the bad row and return no result,
  // leaving the form open.
  form.current = 0;
  EXPECT_FALSE(form.save(&port).has_value());
  EXPECT_EQ(form.current, mass);
  EXPECT_EQ(animal.PurchaseMass.toString(), "250.00");
}

// @N7.2B leaves too few digits for 1234567.89, so the form widens it to @n13.2. It records one
// change holding the old picture and the value, and shows it under "Pictures changed to fit field
// size or type".
TEST(RecordEditor, PicturesAreFittedToTheirValues) {
  FLA01 animal;
  animal.clear();
  animal.PurchasePrice = *Number::parse("1234567.89");
  animal.PurchaseDate = 80000;
  animal.OutDate = 80001;
  DescribedRecord rec(FLA01::desc(), &animal);
  PRORECORDEDITCLASS editor;
  std::vector<std::string> shown;
  editor.SHOWQUEUE = [&](const std::string& title, const auto&) { shown.push_back(title); };
  editor.INIT(rec);
  editor.SETFIELD("A01:PurchasePrice", "DECIMAL", "@N7.2B");
  editor.SETFIELD("A01:PurchaseDate", "LONG", "@d17");
  editor.SETFIELD("A01:OutDate", "LONG", "@d17");
  editor.SETFIELD("A01:LastMassDate", "LONG", "@D6");
  RecordEditForm form = editor.makeForm(&rec, "Animals", 0, nullptr);
  auto row = [&](const char* name) {
    for (const auto& r : form.rows)
      if (r.FIELDNAME == name)
        return r;
    ADD_FAILURE() << name;
    return RecordEditRow{};
  };
  EXPECT_EQ(row("PurchasePrice").PICTURE, "@n13.2");
  ASSERT_EQ(form.pictureChanges.size(), 1u);
  EXPECT_EQ(form.pictureChanges[0].PREVPICTURE, "@N7.2B");
  EXPECT_EQ(form.pictureChanges[0].CHANGEVALUE, "1234567.89");
  EXPECT_EQ(shown, std::vector<std::string>{"Pictures changed to fit field size or type"});
  // Equal date pictures share one list style, numbered from 4.
  EXPECT_EQ(row("PurchaseDate").FIELDSTYLE, 4);
  EXPECT_EQ(row("OutDate").FIELDSTYLE, 4);
  // LastMassDate's @D6 is a different picture from @d17, so it takes the next style, 5.
  EXPECT_EQ(row("LastMassDate").FIELDSTYLE, 5);
  EXPECT_EQ(row("Animalcode").FIELDSTYLE, kValueStyle) << "named by default as it is stored";

  // A text under a number picture (a queue's row) is shown as text.
  std::vector<EditQueueEntry> queue = {{"Expression", "A01:LastMass * 2", "@n10.2", 64}};
  // A form over a queue has no record: the entry makes the row, and its text shows under @s255
  // though the entry's picture is @n10.2. Save writes the edited text back into the entry and
  // returns kEditSave.
  RecordEditForm qform = editor.makeForm(nullptr, "Mass update", 0, &queue);
  EXPECT_EQ(qform.rows[0].PICTURE, "@s255");
  qform.rows[0].FIELDVALUE = "A01:LastMass * 3";
  EXPECT_EQ(qform.save(nullptr), std::optional<BYTE>(kEditSave));
  EXPECT_EQ(queue[0].value, "A01:LastMass * 3");
}

// The default file name joins the part of the title after its dot with the first row's value, each
// '/' and '"' turned into '_'. So "Browse.FLC10" and ../K"1 give "FLC10_.._K_1", while a title
// without a dot, such as "Camps", is used whole.
TEST(RecordEditor, ExportWritesOneRecordSafely) {
  RecordEditForm form;
  form.title = "Browse.FLC10";
  RecordEditRow code;
  code.FIELDNAME = "CampCode";
  code.FIELDVALUE = "../K\"1";
  RecordEditRow desc;
  desc.FIELDNAME = "CampDesc";
  desc.FIELDVALUE = "Say \"hi\" & <go>, then\nstop";
  form.rows = {code, desc};

  // The record's own text never makes a path: the default name is one file name.
  EXPECT_EQ(form.exportFileName(), "FLC10_.._K_1");
  form.rows[0].FIELDVALUE = "/etc/passwd";
  form.title = "Camps";
  EXPECT_EQ(form.exportFileName(), "Camps__etc_passwd");
  form.title = "";
  form.rows[0].FIELDVALUE = "";
  // With both parts empty, only the joining '_' is left.
  EXPECT_EQ(form.exportFileName(), "_") << "a name of its own, not the folder";
  form.rows[0].FIELDVALUE = "../K\"1";

  // exportEntries pairs each row's name with its value, in row order.
  const auto entries = form.exportEntries();
  // CSV quotes each name and text value, doubles embedded quotes and keeps the newline inside the
  // quotes; numbers such as 12.5 go unquoted, and every line ends in CR LF.
  EXPECT_EQ(recordExportCsv(entries), "\"CampCode\",\"../K\"\"1\"\r\n"
                                      "\"CampDesc\",\"Say \"\"hi\"\" & <go>, then\nstop\"\r\n");
  EXPECT_EQ(recordExportCsv({{"Mass", "12.5"}, {"Count", "3"}}),
            "\"Mass\",12.5\r\n\"Count\",3\r\n");
  // XML escapes the quote, ampersand and angle brackets as entities and the newline as &#10;, so
  // each value stays on one line.
  EXPECT_EQ(recordExportXml(entries),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
            "<Record>\r\n"
            "<Entry>\r\n<exportname>CampCode</exportname>\r\n"
            "<exportvalue>../K&quot;1</exportvalue>\r\n</Entry>\r\n"
            "<Entry>\r\n<exportname>CampDesc</exportname>\r\n"
            "<exportvalue>Say &quot;hi&quot; &amp; &lt;go&gt;, then&#10;stop</exportvalue>\r\n"
            "</Entry>\r\n"
            "</Record>\r\n");

  test::TempDir dir("ptl-export");
  // The format follows the extension whatever its case: "camp.CSV" is written as CSV.
  for (const char* name : {"camp.CSV", "camp.xml"}) {
    const std::string path = (dir / name).string();
    ASSERT_EQ(writeRecordExport(entries, path), Attempt::done());
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes, std::string(name).ends_with("CSV") ? recordExportCsv(entries)
                                                        : recordExportXml(entries));
  }
  // Only the two files: no part-written file is left beside them.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
  // A missing folder fails with the system's reason after the path.
  const std::string missing = (dir / "missing" / "x.csv").string();
  EXPECT_EQ(writeRecordExport(entries, missing),
            Attempt::failedWith("Could not write " + missing + ": No such file or directory"));
  // A file the user made read-only stays as it is.
  const auto readOnly = dir / "camp.xml";
  // With the owner's read right only, the write is refused with its own message and the XML
  // written before stays byte for byte.
  std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read);
  EXPECT_EQ(
      writeRecordExport({{"Other", "1"}}, readOnly.string()),
      Attempt::failedWith("Could not write " + readOnly.string() + ": the file is read-only"));
  std::ifstream in(readOnly, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), recordExportXml(entries));
}

using RecordEditorDataTest = test::CampsAndAnimalTest;

// Animal A1 lives in camp K1. EDIT(0) fetches by the key values in the buffer, and RUNFORM types
// into row 0, the code, queues the button and saves. CASCADEUPDATES 2 offers Yes, Cascade and No,
// so answer 1 is Yes and 2 is Cascade.
TEST_F(RecordEditorDataTest, ChangeSavesThroughTheBrowsersWrites) {
  auto& camps = s->access<FLC10>();
  PRORECORDEDITCLASS editor(&port);
  editor.INIT(camps, FLC10::CampCodeKey, "Camps");
  editor.CONFIRMSAVE = 1;
  editor.CASCADEUPDATES = 2;
  std::string typed;
  int answer = 1;
  std::optional<BYTE> saved;
  editor.RUNFORM = [&](RecordEditForm& form) -> BYTE {
    if (!typed.empty())
      (void)form.setValue(0, typed);
    port.answerChoice(answer);
    saved = form.save(&port);
    return saved.value_or(0);
  };

  // Fetched by the key values in the buffer.
  camps.record.clear();
  // K2 renamed K3 with Yes: the record is then found under K3.
  camps.record.CampCode = "K2";
  typed = "K3";
  EXPECT_EQ(editor.EDIT(0), kEditSave);
  camps.record.clear();
  camps.record.CampCode = "K3";
  EXPECT_EQ(camps.tryFetch(FLC10::CampCodeKey), Level::Benign);

  // A camp the animals use keeps its code with "Yes"; "Cascade" moves them with it.
  camps.record.clear();
  // Yes on K1 would leave A1 pointing at a code that no longer exists, so the rename is refused:
  // save gives no value, EDIT returns 0 and A1 keeps K1.
  camps.record.CampCode = "K1";
  typed = "K9";
  port.shown.clear();
  EXPECT_EQ(editor.EDIT(0), 0);
  EXPECT_FALSE(saved) << "refused, the form stays open";
  auto& animal = s->access<FLA01>();
  ASSERT_EQ(fetchAnimal("A1"), Level::Benign);
  EXPECT_EQ(animal.record.CampCode, "K1");

  camps.record.clear();
  camps.record.CampCode = "K1";
  answer = 2;
  // Cascade renames K1 to K9 and moves A1 along with it.
  EXPECT_EQ(editor.EDIT(0), kEditCascade);
  ASSERT_EQ(animal.fetch(FLA01::AnimalCodeKey), Level::Benign);
  EXPECT_EQ(animal.record.CampCode, "K9");

  // Unchanged with the choice offered: nothing is written.
  typed.clear();
  camps.record.clear();
  camps.record.CampCode = "K9";
  // With nothing typed nothing differs, and because the cascade choice is offered the result is
  // kEditUnchanged.
  EXPECT_EQ(editor.EDIT(0), kEditUnchanged);

  // A key that allows duplicates cannot fetch one record.
  PRORECORDEDITCLASS byCamp(&port);
  // PurchaseGroupKey allows duplicates, so EDIT cannot fetch a single record; it returns 0 and
  // shows the file manager's error.
  byCamp.INIT(animal, FLA01::PurchaseGroupKey, "Animals");
  EXPECT_EQ(byCamp.EDIT(0), 0);
  EXPECT_EQ(port.shown.back().text, "FileManager Fetch|The key is not unique");
  EXPECT_EQ(port.shown.back().caption, "Error proRecordEditClass");

  PRORECORDEDITCLASS unbound(&port);
  // EDIT on an editor never given INIT shows "Object not initialized" and returns 0.
  EXPECT_EQ(unbound.EDIT(1), 0);
  EXPECT_EQ(port.shown.back().text, "Object not initialized");
}

// Two computers on one data set: the first opens camp K1 in the editor, the second changes its
// description meanwhile, then the first types a mark and saves. "Record Changed": nothing is
// written, the second's description stands, and the form shows the record as stored, so that
// pressing Save again writes nothing of the first's old copy.
TEST_F(RecordEditorDataTest, ASaveOverARecordChangedSinceTheFormOpenedIsRefused) {
  // A second session plays the other computer; its update runs inside RUNFORM, after the form has
  // read K1 and before Save.
  auto& camps = s->access<FLC10>();
  auto other = newSession();
  PRORECORDEDITCLASS editor(&port);
  editor.INIT(camps, FLC10::CampCodeKey, "Camps");
  std::optional<BYTE> saved, secondSave;
  editor.RUNFORM = [&](RecordEditForm& form) -> BYTE {
    auto& theirs = other->access<FLC10>();
    theirs.record.clear();
    theirs.record.CampCode = "K1";
    EXPECT_EQ(theirs.fetch(FLC10::CampCodeKey), Level::Benign);
    theirs.record.CampDesc = "Their camp";
    EXPECT_EQ(theirs.update(), Level::Benign);
    // Row 2 is Checked; the mark typed is 1, while the stored record, now theirs, still has 0.
    EXPECT_TRUE(form.setValue(2, "1"));
    saved = form.save(&port);
    EXPECT_FALSE(saved) << "refused, the form stays open";
    // The form shows the record as stored now, not the copy it read: a second Save writes no
    // old value over theirs.
    EXPECT_EQ(form.rows[1].FIELDVALUE, "Their camp");
    EXPECT_EQ(form.rows[2].FIELDVALUE, "0");
    secondSave = form.save(&port);
    return secondSave.value_or(0);
  };
  camps.record.clear();
  camps.record.CampCode = "K1";
  EXPECT_EQ(editor.EDIT(0), kEditSave);
  // The second Save, over the form reloaded from the store, returns kEditSave with no further
  // message, and the store keeps their description with Checked at 0.
  EXPECT_EQ(secondSave, kEditSave);
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown[0].caption, "Record Changed");
  EXPECT_EQ(port.shown.size(), 1u) << "the second Save writes what is stored, without a word";
  ASSERT_EQ(fetchCamp("K1"), Level::Benign);
  EXPECT_EQ(camps.record.CampDesc.str(), "Their camp");
  EXPECT_EQ(camps.record.Checked, 0);
}

// RUNFORM types K5 into the code row. While save is false it returns 0 and the insert request is
// cancelled with nothing added; once save is true it answers Yes and the new camp is written.
TEST_F(RecordEditorDataTest, BrowseRequestsInsertAndDeleteThroughTheWrites) {
  auto& camps = s->access<FLC10>();
  PRORECORDEDITCLASS editor(&port);
  editor.INIT(camps, FLC10::CampCodeKey, "Camps");
  editor.CONFIRMSAVE = 1;
  editor.CASCADEUPDATES = 2;
  editor.HIDEFIELD("C10:Checked", 1);
  bool save = false;
  std::size_t shownRows = 0;
  editor.RUNFORM = [&](RecordEditForm& form) -> BYTE {
    shownRows = form.rows.size();
    (void)form.setValue(0, "K5");
    if (!save)
      return 0;
    port.answerChoice(1);
    return form.save(&port).value_or(0);
  };
  const auto before = camps.records();
  camps.record.clear();
  EXPECT_EQ(updateThroughEditor(editor, camps, InsertRecord), RequestCancelled);
  EXPECT_EQ(camps.records(), before);
  EXPECT_EQ(shownRows, 3u) << "an insert shows every field";
  EXPECT_EQ(editor.CASCADEUPDATES, 2) << "restored after the insert";
  save = true;
  camps.record.clear();
  EXPECT_EQ(updateThroughEditor(editor, camps, InsertRecord), RequestCompleted);
  EXPECT_EQ(camps.records(), before + 1);
  EXPECT_EQ(port.shown.back().buttons, (std::vector<std::string>{"Yes", "No"}))
      << "an insert never cascades";

  // Delete: "Yes" on a camp the animals use changes nothing; "Cascade" removes an unused one.
  ASSERT_EQ(fetchCamp("K1"), Level::Benign);
  // Deleting K1 with Yes meets A1's reference and is cancelled with a referential integrity error;
  // answer 3, No, then cancels outright.
  port.answerChoice(1);
  EXPECT_EQ(deleteHighlightedRecord(camps, &port), RequestCancelled);
  EXPECT_EQ(port.shown.back().caption, "Referential Integrity Delete Error");
  port.answerChoice(3);
  EXPECT_EQ(deleteHighlightedRecord(camps, &port), RequestCancelled);
  EXPECT_EQ(camps.records(), before + 1);
  // K5, just inserted and used by no animal, is deleted with Cascade; the question offers Yes,
  // Cascade and No.
  ASSERT_EQ(fetchCamp("K5"), Level::Benign);
  port.shown.clear();
  port.answerChoice(2);
  EXPECT_EQ(deleteHighlightedRecord(camps, &port), RequestCompleted);
  EXPECT_EQ(port.shown[0].text, "Delete the highlighted record");
  EXPECT_EQ(port.shown[0].buttons, (std::vector<std::string>{"Yes", "Cascade", "No"}));
  EXPECT_EQ(camps.records(), before);
}

// Viewing asks the form for read-only for that call alone: the editor's own settings are not
// touched, so the next change is editable.
TEST_F(RecordEditorDataTest, ViewingIsReadOnlyForThatCallAlone) {
  auto& camps = s->access<FLC10>();
  PRORECORDEDITCLASS editor(&port);
  editor.INIT(camps, FLC10::CampCodeKey, "Camps");
  editor.CASCADEUPDATES = 2;
  std::vector<std::pair<bool, bool>> shown; // read-only, every row disabled
  editor.RUNFORM = [&](RecordEditForm& form) -> BYTE {
    // allDisabled starts false on an empty form, so a form with no rows never counts as all
    // disabled.
    bool allDisabled = !form.rows.empty();
    for (const RecordEditRow& r : form.rows)
      allDisabled = allDisabled && r.DISABLED != 0;
    shown.emplace_back(form.readOnly, allDisabled);
    return 0;
  };
  camps.record.clear();
  camps.record.CampCode = "K1";
  ASSERT_EQ(camps.fetch(FLC10::CampCodeKey), Level::Benign);
  // K1 is fetched first so both requests act on it; RUNFORM returns 0, which cancels each request.
  EXPECT_EQ(updateThroughEditor(editor, camps, ViewRecord), RequestCancelled);
  EXPECT_EQ(editor.READONLY, 0);
  EXPECT_EQ(editor.CASCADEUPDATES, 2);
  EXPECT_EQ(updateThroughEditor(editor, camps, ChangeRecord), RequestCancelled);
  EXPECT_EQ(shown, (std::vector<std::pair<bool, bool>>{{true, true}, {false, false}}));
}
