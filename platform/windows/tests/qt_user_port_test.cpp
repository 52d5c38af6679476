#include "platform/base/testing/temp_dir.h"
#include "platform/framework/error_handler.h"
#include "platform/windows/qt_user_port.h"
#include "platform/windows/testing/event_waits.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

using namespace ptl;

// A data set held by another user: the message box has a title, says the data set is in use and
// offers Retry and Cancel; Retry asks for the operation to be made again.
TEST(QtUserPort, TheBusyDataSetMessageIsTitledAndOffersToTryAgain) {
  test::TempDir dir("ptl-port");
  const char* out = std::getenv("PTL_ARTIFACT_DIR");
  std::filesystem::path folder = out ? std::filesystem::path(out) : dir.path() / "artifacts";
  std::filesystem::create_directories(folder);

  QtUserPort port;
  ErrorHandler errors;
  errors.setUserPort(&port);
  for (auto [button, expected] : {std::pair{QMessageBox::Retry, Level::Benign},
                                  std::pair{QMessageBox::Cancel, Level::Cancel}}) {
    bool seen = false;
    QTimer::singleShot(0, [&, button = button] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_TRUE(box);
      seen = true;
      EXPECT_EQ(box->windowTitle(), "Data Set In Use");
      EXPECT_TRUE(box->text().contains("The data set is in use")) << box->text().toStdString();
      EXPECT_EQ(box->standardButtons(), QMessageBox::Retry | QMessageBox::Cancel);
      EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()),
                box->button(QMessageBox::Cancel));
      box->grab().save(QString::fromStdString((folder / "data_set_in_use.png").string()));
      box->button(button)->click();
    });
    EXPECT_EQ(errors.report(Msg::DataSetBusy, {}), expected);
    EXPECT_TRUE(seen);
  }
}

// Work on a thread of its own (a report reading its records) asks the user something: the box
// is a widget of the windows' thread, and the answer goes back to the asking thread.
TEST(QtUserPort, AQuestionFromAWorkerThreadIsAskedOnTheWindowsThread) {
  QtUserPort port;
  std::atomic<bool> done = false;
  Button answer = ButtonOk;
  QThread* boxThread = nullptr;
  QTimer clicker;
  QObject::connect(&clicker, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->button(QMessageBox::No))
      return;
    boxThread = box->thread();
    EXPECT_EQ(box->text(), "Go on?\nReally?");
    box->button(QMessageBox::No)->click();
  });
  clicker.start(5);
  std::thread worker([&] {
    answer =
        port.message("Go on?|Really?", "Question", Icon::Question, ButtonYes | ButtonNo, ButtonYes);
    done = true;
  });
  EXPECT_TRUE(test::waitUntil([&] { return done.load(); }));
  worker.join();
  EXPECT_EQ(boxThread, QApplication::instance()->thread());
  EXPECT_EQ(answer, ButtonNo);
}

// Esc on a question with buttons of its own answers as its No (or Cancel) button, whichever
// button is the default; a question with neither stays open on Esc.
TEST(QtUserPort, EscOnAQuestionOfItsOwnButtonsAnswersNo) {
  QtUserPort port;
  struct Case {
    std::vector<std::string> buttons;
    int defaultButton;
    int answer; // 0: Esc leaves the box open, the first button is clicked then
  };
  for (const Case& c :
       {Case{{"Yes", "Cascade", "No"}, 1, 3}, Case{{"Yes", "No", "All", "Cancel"}, 1, 2},
        Case{{"&Yes", "&No", " Current camp "}, 1, 2}, Case{{"Save", "Cancel"}, 1, 2},
        Case{{"Earlier camp", "Skip"}, 2, 0}}) {
    bool stillOpen = false;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_TRUE(box);
      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(box, &esc);
      if (QApplication::activeModalWidget() == box && box->isVisible()) {
        stillOpen = true;
        box->buttons().first()->click();
      }
    });
    const int answer = port.choose("Delete the highlighted record", "Confirm delete",
                                   Icon::Question, c.buttons, c.defaultButton);
    if (c.answer == 0) {
      EXPECT_TRUE(stillOpen) << c.buttons.front();
    } else {
      EXPECT_FALSE(stillOpen) << c.buttons.front();
      EXPECT_EQ(answer, c.answer) << c.buttons.front();
    }
  }
}

// A line typed or an item picked comes back as the user left it; a cancel is no answer.
TEST(QtUserPort, ATypedLineOrAPickedItemComesBackAndACancelIsNone) {
  QtUserPort port;
  struct Case {
    bool pick;
    bool accept;
    std::optional<std::string> expected;
  } cases[] = {
      {false, true, "spring group"},
      {false, false, std::nullopt},
      {true, true, "second"},
      {true, false, std::nullopt},
  };
  for (const Case& c : cases) {
    QString proposed;
    QTimer::singleShot(0, [&] {
      auto* ask = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      ASSERT_TRUE(ask);
      EXPECT_EQ(ask->windowTitle(), "Caption");
      EXPECT_EQ(ask->labelText(), "Which?\nReally?");
      proposed = ask->textValue();
      ask->setTextValue(c.pick ? "second" : "spring group");
      c.accept ? ask->accept() : ask->reject();
    });
    const std::optional<std::string> answer =
        c.pick ? port.pick("Which?|Really?", "Caption", {"first", "second"})
               : port.askText("Which?|Really?", "Caption", "proposed");
    EXPECT_EQ(answer, c.expected) << c.pick << c.accept;
    EXPECT_EQ(proposed, c.pick ? "first" : "proposed");
  }
}
