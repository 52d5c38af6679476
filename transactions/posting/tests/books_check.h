#pragma once
// The books of a data set, checked after a test has posted: every document against the sum of its
// lines, every line's document on file, every animal's running totals and purchase fields against
// its lines, and every purchase group's additional costs against its animals; and what the figures
// make a purchase group's animals cost before anything was posted on them since against what the
// group was bought for (its price and its additional costs, these counted once). Current and
// history files are read together, so a year-end move keeps the books as they were.
//
// What each transaction code moves (the posting model):
//   1 purchase      debit = A01:PurchasePrice, weight = A01:PurchaseMass, date = A01:PurchaseDate;
//                   the purchase's share of the group's additional costs is in A01:AnimalOtherCosts
//   5 interest      debit -> A01:AnimalInterest
//   6 feeding       debit -> A01:AnimalFeedCosts, kilograms -> A01:KgFeedIntake
//   7 treatment     debit -> A01:AnimalVetCosts
//   10, 11 additional  debit -> A01:AnimalOtherCosts, credit -> A01:AnimalIncome
//   2, 12, 13 out   credit -> A01:AnimalIncome
//   14 grading      credit -> A01:AnimalIncome and A01:SlaughterIncome
//   15 opening      states the animal's costs (feed, interest, other, veterinary), income and
//                   kilograms as they stood when an old data set was upgraded
//   8, 9            no amounts
// A document must be a posting: a number, a code and a date.
//
// Usable from any test program that links the master files' core (the figures): add
// books_check.cpp to its sources.

#include "platform/framework/session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <source_location>
#include <string>
#include <vector>

namespace ptl::test {

// Every disagreement of the data set in `dataDir`, one readable line each; empty when the books
// agree.
std::vector<std::string> booksDisagreements(const std::string& dataDir);

// Success, or a failure that lists every disagreement.
::testing::AssertionResult booksAgree(const std::string& dataDir);

// A test failure at the caller's line for every disagreement of the session's data set. Reads the
// files through a session of its own, so the caller's buffers and positions stay as they were.
void expectBooksAgree(const Session& session,
                      std::source_location where = std::source_location::current());
void expectBooksAgree(const std::string& dataDir,
                      std::source_location where = std::source_location::current());

// The same for every data set a test made under its temporary folder: each folder there (and the
// folder itself) that holds a store. A fixture calls it when its scenario ends.
void expectBooksAgreeUnder(const std::filesystem::path& root,
                           std::source_location where = std::source_location::current());

// The test fixture `Base` (a data folder, a data set or a window test) whose books must still
// agree when each scenario ends, whatever it posted. A window the fixture holds closes first, so
// that whatever it still had to write is written.
template <class Base> class BooksChecked : public Base {
protected:
  using Base::Base;
  void TearDown() override {
    if constexpr (requires(Base& b) { b.window.reset(); })
      this->window.reset();
    expectBooksAgreeUnder(this->dir.path());
    Base::TearDown();
  }
};

} // namespace ptl::test
