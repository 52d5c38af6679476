/*
 * Tests ErrorHandler: its message catalogue with file, field, driver text and argument filled in;
 * translation through a translator callback; placeholder substitution; how a question's button
 * becomes a level; silencing; the once-per-action rule for an unreachable server; and the
 * per-thread context and procedure names. Each test builds its own ErrorHandler, and a test that
 * must see what was shown gives it a ScriptedUserPort, whose `shown` list records each message in
 * order. A question left unanswered by the script gets its default button.
 */
#include "platform/framework/error_handler.h"

#include "platform/base/user_language.h"

#include "platform/framework/scripted_user_port.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace ptl {
namespace {

// Every message the file and browse code relies on, with the file "Cattle", the field "Camp",
// the driver text "disk full" and the message argument "KEY1" filled in.
struct CatalogueCase {
  int id;
  const char* title;
  const char* text;
};

// AutoIncError is not listed here: it is checked apart, below, on the start of its text only.
const CatalogueCase kCatalogueCases[] = {
    {Msg::ConfirmDelete, "Confirm Delete",
     "Are you sure you want to delete the highlighted record?"},
    {Msg::FieldNotInFile, "Field contents error",
     "The value of Camp must be found in the KEY1 file."},
    {Msg::AbortTransaction, "Transaction cancelled",
     "Error: (disk full) attempting to frame the transaction on Cattle."},
    {Msg::NoRecords, "No Records", "There are no records available to process."},
    {Msg::ProcedureNotDefined, "Procedure not defined", "The Procedure KEY1 has not been defined."},
    {Msg::RestrictDelete, "Referential Integrity Delete Error",
     "This record is referenced from the file Cattle. This record cannot be deleted while these "
     "references exist."},
    {Msg::RestrictUpdate, "Referential Integrity Update Error",
     "This record is referenced from the file Cattle. Linking field(s) have been restricted from "
     "change and have been reset to original values."},
    {Msg::DeleteError, "Record Delete Error",
     "An error was experienced deleting this record. Do you want to try to delete it again?"},
    {Msg::CreateFailed, "File Creation Error", "Error: (disk full) creating Cattle."},
    {Msg::DuplicateKey, "Duplicate Key Error",
     "\"KEY1\" is already on file: two records cannot share it."},
    {Msg::OpenFailed, "File Open Error", "Error: (disk full) attempting to open the file Cattle."},
    {Msg::GetFailed, "Record Retrieval Error",
     "Error: (disk full) attempting to access a record from the Cattle file."},
    {Msg::AddFailed, "Record Insert Error",
     "Error: (disk full) attempting to add a record to the Cattle file."},
};

TEST(ErrorHandlerCatalogue, TitlesAndTextsWithContextFilledIn) {
  ErrorHandler errors;
  errors.setFile("Cattle");
  errors.setField("Camp");
  // The code given with the driver text appears in none of the expected texts, so its value is not
  // checked here.
  errors.setErrorText("disk full", 28);
  for (const auto& c : kCatalogueCases) {
    // A failing case then names its message number.
    SCOPED_TRACE(c.id);
    MessageText m = errors.message(c.id, "KEY1");
    EXPECT_EQ(m.title, c.title);
    EXPECT_EQ(m.text, c.text);
  }
  // Only the start of this text is fixed; whatever the catalogue adds after it is left free.
  MessageText autoInc = errors.message(Msg::AutoIncError, "KEY1");
  EXPECT_EQ(autoInc.title, "Auto Increment Error");
  EXPECT_NE(autoInc.text.find("Error: (disk full) attempting to number a new record for the key: "
                              "KEY1"),
            std::string::npos);
}

TEST(ErrorHandlerCatalogue, NumbersAreUniqueAndUnknownNumbersStillSaySomething) {
  std::set<int> seen;
  // `insert` returns false as its second value when the number was already in the set, which flags
  // a duplicate entry.
  for (const auto& e : ErrorHandler::catalogue())
    EXPECT_TRUE(seen.insert(e.id).second) << "message " << e.id << " is listed twice";

  ErrorHandler errors;
  // No catalogue entry has this number, so the handler falls back to a generic title and still
  // puts the number in the text.
  MessageText m = errors.message(999);
  EXPECT_EQ(m.title, "Unknown Error");
  EXPECT_NE(m.text.find("999"), std::string::npos);
}

// A translator words each message in the user's language, asked by the text's name; the values
// are filled into the translated text, and a text it has no words for stays English.
TEST(ErrorHandlerCatalogue, TheTranslatorWordsEachMessageBeforeItsValuesAreFilledIn) {
  ErrorHandler h;
  ScriptedUserPort port;
  h.setUserPort(&port);
  std::set<std::string> asked;
  // The translator is asked with the English text and a name; an empty answer keeps the English. A
  // title is asked under its message's name plus "Title", as DuplicateKeyTitle shows here.
  h.setTranslator([&asked](const std::string& english, const std::string& name) {
    asked.insert(name);
    if (name == "DuplicateKeyTitle")
      return std::string("Duplikaatsleutelfout");
    // The English handed over still holds "%Message", so the translation is asked for before the
    // argument is filled in.
    if (name == "DuplicateKey" && english.find("%Message") != std::string::npos)
      return std::string("\"%Message\" is reeds op lêer: twee rekords kan dit nie deel nie.");
    if (name == "AutoIncError")
      return std::string("Fout: (%ErrorText) met die nommering vir %Message.|Wil u weer probeer?");
    return std::string();
  });
  // The result is not checked; only what is shown matters here.
  h.throwMessage(Msg::DuplicateKey, "C10");
  ErrorHandler::Context c;
  c.errorText = "disk full";
  c.message = "A01:Key";
  // Answers the AutoIncError retry question with No, which gives Level::Cancel.
  port.answerButton(ButtonNo);
  EXPECT_EQ(h.report(Msg::AutoIncError, c), Level::Cancel);
  ASSERT_EQ(port.shown.size(), 2u);
  EXPECT_EQ(port.shown[0].caption, "Duplikaatsleutelfout");
  EXPECT_EQ(port.shown[0].text, "\"C10\" is reeds op lêer: twee rekords kan dit nie deel nie.");
  // No "AutoIncErrorTitle" wording was given, so the caption stays English while the text is
  // translated.
  EXPECT_EQ(port.shown[1].caption, "Auto Increment Error");
  EXPECT_EQ(port.shown[1].text, "Fout: (disk full) met die nommering vir A01:Key.|Wil u weer probeer?");

  // Every text has a name of its own, so the translator can be told them all at once.
  asked.clear();
  h.wordEveryMessage();
  // Twice one more than the catalogue's size: a title and a text name per message, with one
  // message beyond the catalogue's entries counted too.
  EXPECT_EQ(asked.size(), 2 * (ErrorHandler::catalogue().size() + 1));
  EXPECT_EQ(port.shown.size(), 2u) << "wording a message shows nothing";
}

TEST(ErrorHandlerSubstitution, FillsEachPlaceholderOnceWithoutRescanning) {
  // The fields go in order: file, field, error text, message argument and error code, which map to
  // %File, %Field, %ErrorText, %Message and %ErrorCode in the expected result.
  ErrorHandler::Context c{"Cattle", "Camp", "locked", "%File and %Procedure", 5};
  // %Message becomes "%File and %Procedure", and the scan goes on after the inserted text, so
  // those two names stay literal. The third argument fills %Procedure.
  EXPECT_EQ(ErrorHandler::substitute("%Message|%File/%Field/%ErrorText/%ErrorCode in %Procedure", c,
                                     "BrowseCattle"),
            "%File and %Procedure|Cattle/Camp/locked/5 in BrowseCattle");
  // Unknown names, a lone percent sign and a name cut short stay as written.
  EXPECT_EQ(ErrorHandler::substitute("100% %Other %Fil", c, ""), "100% %Other %Fil");
}

struct QuestionCase {
  int id;
  Button answer;
  Level expected;
};

TEST(ErrorHandlerShow, QuestionsReturnTheAnswer) {
  // For each of the three questions, Yes gives Benign and No gives Cancel.
  const QuestionCase cases[] = {
      {Msg::ConfirmDelete, ButtonYes, Level::Benign}, {Msg::ConfirmDelete, ButtonNo, Level::Cancel},
      {Msg::DeleteError, ButtonYes, Level::Benign},   {Msg::DeleteError, ButtonNo, Level::Cancel},
      {Msg::AutoIncError, ButtonYes, Level::Benign},  {Msg::AutoIncError, ButtonNo, Level::Cancel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ScriptedUserPort port;
    ErrorHandler errors;
    errors.setUserPort(&port);
    port.answerButton(c.answer);
    EXPECT_EQ(errors.throwMessage(c.id), c.expected);
    ASSERT_EQ(port.shown.size(), 1u);
    // The caption is the catalogue title, and every one of these questions shows the question
    // icon.
    EXPECT_EQ(port.shown[0].caption, ErrorHandler::entry(c.id).title);
    EXPECT_EQ(port.shown[0].icon, Icon::Question);
  }
}

TEST(ErrorHandlerShow, RetryQuestionsDefaultToNoSoAnUnansweredRetryCannotLoop) {
  ScriptedUserPort port;
  ErrorHandler errors;
  errors.setUserPort(&port);
  // No button is scripted, so the port returns the default button; since both come back as Cancel,
  // a caller retrying on Benign stops.
  EXPECT_EQ(errors.throwMessage(Msg::DeleteError), Level::Cancel);
  EXPECT_EQ(errors.throwMessage(Msg::AutoIncError), Level::Cancel);
}

TEST(ErrorHandlerShow, NoPortOrSilencedShowsNothingAndStillReturnsTheLevel) {
  ErrorHandler errors;
  // With no port nothing can be shown, yet each message still returns its own level: User for one,
  // Notify for the other.
  EXPECT_EQ(errors.throwMessage(Msg::FieldNotInFile), Level::User);
  EXPECT_EQ(errors.throwMessage(Msg::ProcedureNotDefined), Level::Notify);

  ScriptedUserPort port;
  errors.setUserPort(&port);
  errors.silence(Msg::DuplicateKey);
  errors.silence(Msg::DeleteError);
  EXPECT_EQ(errors.throwMessage(Msg::DuplicateKey), Level::User);
  // A silenced question returns what an unanswered one would, Cancel, as if the user had said No.
  EXPECT_EQ(errors.throwMessage(Msg::DeleteError), Level::Cancel);
  EXPECT_TRUE(port.shown.empty());

  errors.unsilence(Msg::DuplicateKey);
  // Unsilencing shows the message again, with the argument filling %Message.
  EXPECT_EQ(errors.throwMessage(Msg::DuplicateKey, "CAMP"), Level::User);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "\"CAMP\" is already on file: two records cannot share it.");
}

// While a data set's server is out of reach every read and write of an action fails alike: the
// first failure is told, the rest of the action's are carried quietly (each returning its level
// as if nobody were asked), and the next action tells again. Other messages are never held back,
// nor is a question asked after a failure taken for news of the server.
TEST(ErrorHandlerShow, AServerOutOfReachIsToldOncePerAction) {
  ScriptedUserPort port;
  ErrorHandler errors;
  errors.setUserPort(&port);
  ErrorHandler::Context away;
  away.file = "Cattle";
  away.errorText = "the server cannot be reached";
  away.serverAway = true;
  // The first failure while the server is away is shown and returns Program; the next returns the
  // same level without showing anything.
  EXPECT_EQ(errors.report(Msg::GetFailed, away), Level::Program);
  EXPECT_EQ(errors.report(Msg::PutFailed, away), Level::Program);
  EXPECT_EQ(errors.report(Msg::DataSetBusy, away), Level::Cancel) << "an unasked retry gives up";
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "Record Retrieval Error");

  // Other news, and a question after the failure, are told as ever.
  EXPECT_EQ(errors.report(Msg::DuplicateKey, {"Cattle", "", "", "KEY1"}), Level::User);
  port.answerButton(ButtonNo);
  EXPECT_EQ(errors.throwMessage(Msg::ConfirmDelete), Level::Cancel);
  ASSERT_EQ(port.shown.size(), 3u);
  EXPECT_EQ(port.shown[2].caption, "Confirm Delete");

  // `newAction` starts a new action, so the next away failure is shown again and the one after it
  // is held back.
  errors.newAction();
  errors.report(Msg::AddFailed, away);
  errors.report(Msg::GetFailed, away);
  ASSERT_EQ(port.shown.size(), 4u);
  EXPECT_EQ(port.shown[3].caption, "Record Insert Error");
}

TEST(ErrorHandlerContext, ReportKeepsTheContextButNotTheMessageArgument) {
  ScriptedUserPort port;
  ErrorHandler errors;
  errors.setUserPort(&port);
  // The fourth field is the message argument, which fills %Message with "Camps".
  errors.report(Msg::FieldNotInFile, {"Cattle", "Camp", "", "Camps"});
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "The value of Camp must be found in the Camps file.");

  ErrorHandler::Context kept = errors.context();
  EXPECT_EQ(kept.file, "Cattle");
  EXPECT_EQ(kept.field, "Camp");
  // The kept context has no argument any more, so %Message is filled with nothing, which leaves
  // two spaces before "file".
  EXPECT_EQ(errors.message(Msg::FieldNotInFile).text,
            "The value of Camp must be found in the  file.");
}

// A message names a data file as the clerk knows it (its menu item), in the user's language, not
// by its label; a file the clerk never meets by name keeps its label.
TEST(ErrorHandlerContext, AFileIsNamedAsTheClerkKnowsItInTheUsersLanguage) {
  const std::string restrictAf = "Die lêer %File verwys na hierdie rekord. Hierdie rekord kan "
                                 "nie geskrap word solank daardie verwysings bestaan nie.";
  // Each case gives a language, a message, the context reported and the exact text expected.
  const struct {
    int language;
    int id;
    ErrorHandler::Context context;
    const char* shown;
  } cases[] = {
      {kEnglish,
       Msg::RestrictDelete,
       {"FLB10", "", "", "", 0},
       "This record is referenced from the file Purchases. This record cannot be deleted while "
       "these references exist."},
      {kAfrikaans,
       Msg::RestrictDelete,
       {"FLB10", "", "", "", 0},
       "Die lêer Aankope verwys na hierdie rekord. Hierdie rekord kan nie geskrap word solank "
       "daardie verwysings bestaan nie."},
      {kAfrikaans,
       Msg::AddFailed,
       {"FLC10", "", "skyf vol", "", 0},
       "Fout: (skyf vol) met die byvoeg van 'n rekord tot die lêer Kampe."},
      {kEnglish,
       Msg::FieldNotInFile,
       {"FLA01", "Camp", "", "FLC10", 0},
       "The value of Camp must be found in the Camps file."},
      {kAfrikaans,
       Msg::FieldNotInFile,
       {"FLA01", "Kamp", "", "FLC10", 0},
       "Die waarde van Kamp moet in die lêer Kampe voorkom."},
      {kEnglish,
       Msg::RecordNotFound,
       {"FLW01", "", "", "K1", 0},
       "No record of the FLW01 file matches the key: K1"},
      // Only this message names a file by its argument.
      {kEnglish,
       Msg::ProcedureNotDefined,
       {"", "", "", "FLC10", 0},
       "The Procedure FLC10 has not been defined."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    // The user language is global: each case sets it, and the end of the test sets English back so
    // later tests see English texts.
    tellUserLanguage(c.language);
    ErrorHandler errors;
    ScriptedUserPort port;
    errors.setUserPort(&port);
    errors.setTranslator([&](const std::string&, const std::string& name) {
      // In English the translator offers nothing, so the catalogue text is used.
      if (c.language != kAfrikaans)
        return std::string();
      if (name == "RestrictDelete")
        return restrictAf;
      if (name == "AddFailed")
        return std::string("Fout: (%ErrorText) met die byvoeg van 'n rekord tot die lêer %File.");
      if (name == "FieldNotInFile")
        return std::string("Die waarde van %Field moet in die lêer %Message voorkom.");
      return std::string();
    });
    errors.report(c.id, c.context);
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].text, c.shown);
  }
  tellUserLanguage(kEnglish);
}

TEST(ErrorHandlerContext, EachThreadHasItsOwnContextAndProcedureStack) {
  ErrorHandler errors;
  errors.setFile("Cattle");
  ErrorHandler::ProcedureGuard outer(errors, "BrowseCattle");
  MessageText other;
  std::string otherProcedure = "unset";
  // Joining before the checks makes sure `other` and `otherProcedure` have been written.
  std::thread([&] {
    other = errors.message(Msg::OpenFailed);
    otherProcedure = errors.procedureName();
  }).join();
  // The other thread sees neither the file name nor the procedure set on this thread: an empty
  // file and an empty procedure name.
  EXPECT_EQ(other.text, "Error: () attempting to open the file .");
  EXPECT_EQ(otherProcedure, "");
  EXPECT_EQ(errors.message(Msg::OpenFailed).text, "Error: () attempting to open the file Cattle.");
}

TEST(ErrorHandlerContext, ProcedureNamesNest) {
  ErrorHandler errors;
  EXPECT_EQ(errors.procedureName(), "");
  {
    ErrorHandler::ProcedureGuard outer(errors, "Main");
    {
      ErrorHandler::ProcedureGuard inner(errors, "UpdateCattle");
      EXPECT_EQ(errors.procedureName(), "UpdateCattle");
      // Renaming changes only the innermost name: when `inner` ends, "Main" is back.
      errors.setProcedureName("UpdateCamp");
      EXPECT_EQ(ErrorHandler::substitute("%Procedure", {}, errors.procedureName()), "UpdateCamp");
    }
    EXPECT_EQ(errors.procedureName(), "Main");
  }
  EXPECT_EQ(errors.procedureName(), "");
  errors.popProcedure(); // one pop too many is harmless
  EXPECT_EQ(errors.procedureName(), "");
}

} // namespace
} // namespace ptl
