/*
 * Turns the access component's text keys and AccessError values into the words the user reads, in
 * English or Afrikaans as one flag chooses. Both functions map the flag to a language number and
 * hand an English text to textIn. The store failure is worded once and shared, so
 * AccessError::Store and AccessText::StoreFailed read the same; both end in a space, ready for the
 * store's own text to be appended.
 */
#include "platform/access/access_texts.h"
#include "platform/base/message_texts.h"
#include "platform/base/user_language.h"

namespace ptl {

namespace {

// Followed by the store's own text; the message texts keep no space at their ends, so the one
// before it stays here.
std::string storeFailed(int language) {
  // The space is added here because the message text ends without one; a caller appends the
  // store's text right after, giving e.g. "The access tables could not be used: the table SECUSERS
  // is missing ...".
  return textIn(language, "The access tables could not be used:") + " ";
}

} // namespace

std::string accessText(AccessText t, bool afrikaans) {
  const int language = afrikaans ? kAfrikaans : kEnglish;
  switch (t) {
  case AccessText::RestrictedText:
    return textIn(language, "You do not have access to this option.");
  case AccessText::RestrictedCaption:
    return textIn(language, "Access Restricted");
  case AccessText::NeedNameAndPassword:
    return textIn(language, "A user name and a password are needed.");
  case AccessText::StoreFailed:
    return storeFailed(language);
  case AccessText::Caption:
    return textIn(language, "Access");
  }
  // Reached only for a value outside the enumerators, such as one cast from an int; the caller
  // then gets an empty text.
  return "";
}

std::string accessErrorText(AccessError e, bool afrikaans) {
  const int language = afrikaans ? kAfrikaans : kEnglish;
  switch (e) {
  case AccessError::None:
    // No failure means nothing to tell, so the text stays empty.
    return "";
  case AccessError::BlankName:
    return textIn(language, "A user name is needed.");
  case AccessError::NameTooLong:
    return textIn(language, "The user name is too long.");
  case AccessError::EmptyPassword:
    return textIn(language, "A password may not be empty.");
  case AccessError::DuplicateUser:
    return textIn(language, "There is already a user with that name.");
  case AccessError::NoSuchUser:
    return textIn(language, "There is no such user.");
  case AccessError::LastSupervisor:
    return textIn(language, "There must always be a supervisor.");
  case AccessError::BlankProcedure:
    return textIn(language, "A procedure name is needed.");
  case AccessError::ProcedureTooLong:
    return textIn(language, "The procedure name is too long.");
  case AccessError::HashFailed:
    return textIn(language, "The password could not be protected.");
  case AccessError::Store:
    return storeFailed(language);
  }
  return "";
}

} // namespace ptl
