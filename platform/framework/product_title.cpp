#include "platform/framework/product_title.h"

#include "platform/base/message_texts.h"
#include "platform/base/user_language.h"

namespace ptl {

// Looks the title up in the message texts, so each language's form comes from there.
std::string productTitleIn(int language) {
  return textIn(language, "Pastrel");
}

std::string productTitle() {
  return productTitleIn(userLanguage());
}

} // namespace ptl
