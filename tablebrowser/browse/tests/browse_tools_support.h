#pragma once
// What the tests of the browse window and its tools share: a data set with the browser catalogue
// over it and its settings store, and the modal window a tool opens.

#include "data/dictionary.h"
#include "data/tests/data_set_test.h"
#include "platform/framework/procedure_registry.h"
#include "platform/windows/testing/event_waits.h"
#include "tablebrowser/browse/table_browse_window.h"
#include "tablebrowser/catalogue/browser_catalogue.h"
#include "tablebrowser/catalogue/dictionary_description.h"
#include "tablebrowser/catalogue/pro_dictionary.h"
#include "tablebrowser/catalogue/table_chooser.h"
#include "tablebrowser/library.h"
#include "ui/attribute_store.h"
#include "ui/tests/window_test_support.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QPointer>
#include <QTableView>
#include <QTimer>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace ptl::test {

// A data set, its session and the table browser's catalogue over it with its settings store, the
// library loaded as the program loads it. A fixture writes its records, then opens the catalogue.
class BrowseCatalogueTest : public DataFolderTest {
protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    loadTableBrowserLibrary(services.procedures(), services);
    session = newSession();
  }
  void TearDown() override {
    catalogue.reset();
    if (!files.entries.empty())
      dictionary.FREEFILEDEFQ(files);
    session.reset();
    DataFolderTest::TearDown();
  }

  // The chooser's objects afresh, as when the table browser is started again.
  void openCatalogue() {
    catalogue.reset();
    if (!files.entries.empty())
      dictionary.FREEFILEDEFQ(files);
    settings = std::make_unique<PROATTRIBUTECLASS>(&port);
    initBrowseSettings(*settings, session->dataDir);
    dictionary.SETFILEDEFQ(files);
    LoadDictionaryDescription(dictionary);
    catalogue = std::make_unique<BrowserCatalogue>(*session, dictionary, settings.get());
  }

  std::unique_ptr<TableBrowseWindow> open(const std::string& label, BrowseArguments args = {},
                                          QWidget* parent = nullptr) {
    auto w = std::make_unique<TableBrowseWindow>(*catalogue->find(label), args, parent);
    w->show();
    return w;
  }

  static int column(TableBrowseWindow& w, const std::string& header) {
    QAbstractItemModel* m = w.view()->model();
    for (int c = 0; c < m->columnCount(); ++c)
      if (m->headerData(c, Qt::Horizontal).toString().toStdString() == header)
        return c;
    return -1;
  }
  static std::string cell(TableBrowseWindow& w, int row, const std::string& header) {
    if (column(w, header) < 0)
      return "(no column " + header + ")";
    return w.view()->model()->index(row, column(w, header)).data().toString().toStdString();
  }
  static std::vector<std::string> columnTexts(TableBrowseWindow& w, const std::string& header) {
    std::vector<std::string> texts;
    for (int r = 0; r < w.view()->model()->rowCount(); ++r)
      texts.push_back(cell(w, r, header));
    return texts;
  }

  // Writes the camps ("Camp K1" for K1) and the animals, each in its camp with its purchase
  // mass, in the order given.
  struct AnimalRow {
    const char* code;
    const char* camp;
    int purchaseMass = 0;
  };
  void writeCampsAndAnimals(std::initializer_list<const char*> camps,
                            std::initializer_list<AnimalRow> animals) {
    auto& c10 = session->access<FLC10>();
    ASSERT_EQ(c10.open(), Level::Benign);
    for (const char* code : camps) {
      c10.record.clear();
      c10.record.CampCode = code;
      c10.record.CampDesc = std::string("Camp ") + code;
      ASSERT_EQ(c10.insert(), Level::Benign);
    }
    auto& a01 = session->access<FLA01>();
    ASSERT_EQ(a01.open(), Level::Benign);
    for (const AnimalRow& row : animals) {
      a01.record.clear();
      a01.record.AnimalCode = row.code;
      a01.record.CampCode = row.camp;
      a01.record.PurchaseMass = Number(row.purchaseMass);
      ASSERT_EQ(a01.insert(), Level::Benign);
    }
    a01.close();
    c10.close();
  }

  void shoot(QWidget* w, const std::string& name) {
    w->grab().save(QString::fromStdString((artifactDir(dir) / name).string()));
  }

  std::unique_ptr<Session> session;
  std::unique_ptr<PROATTRIBUTECLASS> settings;
  FileDefQueue files;
  PRODICTIONARYCLASS dictionary;
  std::unique_ptr<BrowserCatalogue> catalogue;
};

// Two camps and their animals (one written with its camp code in small letters).
class BrowseToolsTest : public BrowseCatalogueTest {
protected:
  void SetUp() override {
    BrowseCatalogueTest::SetUp();
    writeCampsAndAnimals(
        {"K1", "K2"},
        {{"A100", "K1"}, {"C300", "K2"}, {"B200", "K1"}, {"D400", "K2"}, {"E500", "k2"}});
    openCatalogue();
  }
};

// Runs `act` on the next modal window of type W other than `except` once it shows (waiting for
// it), then closes it if `act` left it open. The wait is given back, for a test that expects no
// window to stop it.
template <class W>
QPointer<QTimer> onNextModal(std::function<void(W*)> act, QWidget* except = nullptr) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, act, except] {
    auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
    if (!w || w == except || !w->isVisible())
      return;
    timer->stop();
    timer->deleteLater();
    act(w);
    if (w->isVisible())
      w->close();
  });
  timer->start();
  return timer;
}

} // namespace ptl::test
