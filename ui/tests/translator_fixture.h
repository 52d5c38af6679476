#pragma once
// A language file in a temporary program folder, with the tables filled the way an outside tool
// fills them, and the translation state pointed at it. Messages, halts and viewed lists are
// recorded.

#include "platform/base/testing/temp_dir.h"
#include "platform/framework/file_manager.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"
#include "ui/control_types.h"
#include "ui/language_file.h"
#include "ui/testing/language_file_reset.h"
#include "ui/translator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ptl::test {

class TranslatorFixture : public ::testing::Test {
protected:
  void SetUp() override {
    LanguageFile& file = LanguageFile::instance();
    test::resetLanguageFile(file);
    file.setUserPort(&port);
    file.setHalt([this](const std::string& text) { halts.push_back(text); });
    file.setListViewer([this](const ControlList& list, const std::string& title) {
      viewed.push_back({title, list});
    });
    file.setProgramFile((dir / "ptlapp").string());
    tools = std::make_unique<Session>();
  }
  void TearDown() override {
    LanguageFile& file = LanguageFile::instance();
    test::resetLanguageFile(file);
    file.setUserPort(nullptr);
    file.setHalt({});
    file.setListViewer({});
    file.setProgramFile({});
    tools.reset();
  }

  std::string tableName(const char* table) const {
    return languageTableName(dir.str(), "PTL", table);
  }

  // The outside tool's manager of a table of the language file.
  template <class R> FileManagerT<R>& tool(const char* table) {
    auto& fm = tools->access<R>();
    std::string name = tableName(table);
    fm.setDiskNameSource([name] { return name; });
    return fm;
  }

  void addLanguage(SHORT number, const char* name, const char* choose = "Choose Language",
                   const char* word = "Language", const char* select = "&Choose",
                   const char* close = "Close", const char* help = "Help") {
    auto& f = tool<PRO100>("pro100");
    f.record.clear();
    f.record.TAALNO = number;
    f.record.TAALBESKRYF = name;
    f.record.KIESTAALBYSKRIF = choose;
    f.record.TAALBYSKRIF = word;
    f.record.KIESBYSKRIF = select;
    f.record.KLAARBYSKRIF = close;
    f.record.HELPBYSKRIF = help;
    ASSERT_EQ(f.insert(), Level::Benign);
  }
  void addEnglishAndAfrikaans() {
    addLanguage(1, "English");
    addLanguage(2, "Afrikaans", "Kies Taal", "Taal", "&Kies", "Klaar", "Hulp");
  }

  void addControlTypes(const ControlTypeList& types = qtControlTypes()) {
    auto& f = tool<PRO110>("pro110");
    for (const ControlTypeEntry& t : types) {
      f.record.clear();
      f.record.CONTROLEQNO = t.type;
      f.record.CONTROLNAAM = t.name;
      f.record.TEXTTOELAATBAAR = t.text;
      f.record.HLPTOELAATBAAR = t.message;
      f.record.TIPTOELAATBAAR = t.tip;
      ASSERT_EQ(f.insert(), Level::Benign);
    }
  }

  // The program's own start: translate mode, the given language, both warnings on.
  std::string startProgram(BYTE mode = 1, SHORT language = 1) {
    return translator.INIT("Program Path", "PTL", mode, language, 1, 1);
  }

  bool structureRow(const std::string& app, const std::string& proc, const std::string& name,
                    PRO101& row) {
    auto& f = tool<PRO101>("pro101");
    f.record.clear();
    f.record.APPNAAM = app;
    f.record.PROCNAAM = proc;
    f.record.STRUKTUURNAAM = name;
    if (f.tryFetch(PRO101::STRUKTUURIDKEY) != Level::Benign)
      return false;
    row = f.record;
    return true;
  }
  LONG structureCount() { return static_cast<LONG>(tool<PRO101>("pro101").records()); }

  // The stored definition of a structure in a language ("" when there is none).
  std::string definition(LONG structure, SHORT language) {
    auto& f = tool<PRO102>("pro102");
    f.record.clear();
    f.record.STRUKTUURNO = structure;
    f.record.TAALNO = language;
    if (f.tryFetch(PRO102::STRUKTUURNOKEY) != Level::Benign)
      return {};
    return std::string(f.record.DEFINISIE.view());
  }
  // Adds or replaces the definition of a structure in a language.
  void putDefinition(LONG structure, SHORT language, const std::string& text) {
    auto& f = tool<PRO102>("pro102");
    f.record.clear();
    f.record.STRUKTUURNO = structure;
    f.record.TAALNO = language;
    bool there = f.tryFetch(PRO102::STRUKTUURNOKEY) == Level::Benign;
    f.record.DEFINISIE = text;
    ASSERT_EQ(there ? f.update() : f.insert(), Level::Benign);
  }

  // The messages shown so far, as "caption: text".
  std::vector<std::string> shown() const {
    std::vector<std::string> out;
    for (const auto& s : port.shown)
      out.push_back(s.kind == "stop" ? "stop: " + s.text : s.caption + ": " + s.text);
    return out;
  }

  struct Viewed {
    std::string title;
    ControlList list;
  };

  TempDir dir{"translator"};
  ScriptedUserPort port;
  std::vector<std::string> halts;
  std::vector<Viewed> viewed;
  std::unique_ptr<Session> tools;
  PROTAALCLASS translator;
};

} // namespace ptl::test
