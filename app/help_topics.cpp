/*
 * Maps windows and menu items to help anchors, passing procedure names and topics through
 * helpAnchor.
 */
#include "app/help_topics.h"

#include "app/menu_table.h"
#include "platform/windows/procedure_window.h"

namespace ptl {

std::vector<std::string> windowTopics(const WindowIdentity& identity) {
  std::vector<std::string> topics;
  // A name whose anchor is empty is skipped. When the procedure and the help topic give the same
  // anchor, both entries are kept.
  for (const std::string& t : {identity.procedure, identity.helpTopic})
    if (!helpAnchor(t).isEmpty())
      topics.push_back(helpAnchor(t).toStdString());
  return topics;
}

std::string menuItemTopic(const MenuItem& item) {
  switch (item.command) {
  case MenuCommand::Start:
    return helpAnchor(item.procedure).toStdString();
  case MenuCommand::Backup:
    return "backup";
  case MenuCommand::PrintSetup:
    return "printsetup";
  case MenuCommand::Fonts:
    return "fonts";
  case MenuCommand::Exit:
    return kMainTopic;
  case MenuCommand::HelpContents:
    return kContentsTopic;
  case MenuCommand::HelpSearch:
  case MenuCommand::HelpOnHelp:
    return kHowToUseHelpTopic;
  }
  // Reached only for a command value outside the listed cases; such an item opens the contents.
  return kContentsTopic;
}

} // namespace ptl
