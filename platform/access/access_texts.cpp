#include "platform/access/access_texts.h"

namespace ptl {

const char* accessText(AccessText t, bool af) {
  switch (t) {
  case AccessText::RestrictedText:
    return af ? "U het nie toegang tot hierdie opsie nie."
              : "You do not have access to this option.";
  case AccessText::RestrictedCaption:
    return af ? "Toegang Beperk" : "Access Restricted";
  case AccessText::NeedNameAndPassword:
    return af ? "'n Gebruikersnaam en 'n wagwoord word benodig."
              : "A user name and a password are needed.";
  case AccessText::StoreFailed:
    return af ? "Die toegangslêers kon nie gebruik word nie: "
              : "The access tables could not be used: ";
  case AccessText::Caption:
    return af ? "Toegang" : "Access";
  }
  return "";
}

const char* accessErrorText(AccessError e, bool af) {
  switch (e) {
  case AccessError::None:
    return "";
  case AccessError::BlankName:
    return af ? "'n Gebruikersnaam word benodig." : "A user name is needed.";
  case AccessError::NameTooLong:
    return af ? "Die gebruikersnaam is te lank." : "The user name is too long.";
  case AccessError::EmptyPassword:
    return af ? "'n Wagwoord mag nie leeg wees nie." : "A password may not be empty.";
  case AccessError::DuplicateUser:
    return af ? "Daar is reeds 'n gebruiker met daardie naam."
              : "There is already a user with that name.";
  case AccessError::NoSuchUser:
    return af ? "Daardie gebruiker bestaan nie." : "There is no such user.";
  case AccessError::LastSupervisor:
    return af ? "Daar moet altyd 'n toesighouer wees." : "There must always be a supervisor.";
  case AccessError::BlankProcedure:
    return af ? "'n Prosedurenaam word benodig." : "A procedure name is needed.";
  case AccessError::ProcedureTooLong:
    return af ? "Die prosedurenaam is te lank." : "The procedure name is too long.";
  case AccessError::HashFailed:
    return af ? "Die wagwoord kon nie beskerm word nie." : "The password could not be protected.";
  case AccessError::Store:
    return af ? "Die toegangslêers kon nie gebruik word nie: "
              : "The access tables could not be used: ";
  }
  return "";
}

} // namespace ptl
