/*
 * Holds the frame's menu layout as two tables, menus and their items, linked by negative control
 * numbers. Each item's `menu` and each submenu's `parent` holds another menu's `number`, and a
 * `parent` of 0 marks a menu of the menu bar. Both tables are built on the first call and returned
 * by reference, so pointers into them stay valid for the program's life. findMenuItem looks items
 * up by number. Start items name the procedure to start; the other commands have an empty
 * procedure, except Backup, which names kBackupProcedure.
 */
#include "app/menu_table.h"

namespace ptl {

namespace {
// Short alias for MenuCommand::Start, the command of most rows below, so each row stays compact.
constexpr MenuCommand S = MenuCommand::Start;
} // namespace

// The menu bar's menus, in bar order. The Reports menu (-60) is the only one with submenus: five
// rows name -60 as parent. Of those five, Tables (-61) has no separator line and the other four
// each have one.
const std::vector<MenuDef>& menuDefs() {
  // A function-local static is built once, on first use, and C++ makes that first build
  // thread-safe.
  static const std::vector<MenuDef> defs = {
      {-2, 0, "&File", "", false},
      {-17, 0, "&Set Up", "", false},
      {-39, 0, "&Transactions", "", false},
      {-55, 0, "&Queries", "", false},
      {-60, 0, "&Reports", "", false},
      {-61, -60, "&Tables", "", false},
      {-83, -60, "P&urchases", "", true},
      {-87, -60, "&Camp reports", "", true},
      {-94, -60, "&Animals Out", "", true},
      {-99, -60, "&Other", "", true},
      {-114, -60, "&Graphs", "", true},
      {-118, 0, "&Utilities", "", false},
      {-121, 0, "&Help", "Windows Help", false},
  };
  return defs;
}

// Items are grouped by the menu they belong to, and numbers descend from -3 to -124, which is
// kLastMenuControl. The numbers have gaps, such as -4 to -7, -10 and -12, and the menus' own
// numbers (-2, -17, -60 and so on) are not items. Looking up any of those numbers finds nothing.
const std::vector<MenuItem>& menuItems() {
  // Each row holds number, menu, text, hint, separator line, command and procedure. For example,
  // {-22, -17, "Acco&unts", ...} sits in Set Up (-17), with "u" as its access key and a separator
  // line, and it starts the procedure "ACCOUNTS".
  static const std::vector<MenuItem> items = {
      {-3, -2, "Data &Sets", "Select another data set", false, S, "DataSets"},
      {-8, -2, "&Back Up / Restore",
       "Back up the data set, or restore it: to restore, exit this program (File > Exit) and "
       "press Restore in the backup program",
       true, MenuCommand::Backup, kBackupProcedure},
      {-9, -2, "&E-mail back up", "", false, S, "EmailBackup"},
      {-11, -2, "P&rint Setup...", "Setup Printer", true, MenuCommand::PrintSetup, ""},
      {-13, -2, "S&cale imports", "Record external program specifications", true, S,
       "MainExtProgs"},
      {-15, -2, "F&onts", "", true, MenuCommand::Fonts, ""},
      {-16, -2, "E&xit", "Exit this application", false, MenuCommand::Exit, ""},

      {-18, -17, "&Buyers", "People who buy for you", false, S, "BUYERS"},
      {-19, -17, "&Sales Sites", "Sale Sites where animals are bought", false, S, "SALESITES"},
      {-20, -17, "Br&eeds", "", false, S, "BREEDS"},
      {-22, -17, "Acco&unts", "The financial accounts", true, S, "ACCOUNTS"},
      {-24, -17, "&Feeds", "Individual feeds to use in rations", true, S, "FEEDS"},
      {-25, -17, "&Rations", "Set up rations for costing", false, S, "RATIONS"},
      {-27, -17, "&Vet treatments", "Maintain Veterinary Treatments", true, S, "TREATMENTS"},
      {-28, -17, "Vet &treatments-mix", "", false, S, "VETMIX"},
      {-30, -17, "Ca&mps", "Maintain Pastral Camps", true, S, "CAMPS"},
      {-32, -17, "U&nits", "", true, S, "UNITS"},
      {-34, -17, "&Interest rates", "", true, S, "INTERESTRATES"},
      {-36, -17, "&Left Herd", "The reasons animals leave the herd", true, S, "LEFTHERDREASONS"},
      {-37, -17, "Out &clients", "People who buy FROM you", false, S, "OUTCLIENTS"},
      {-38, -17, "&Grades", "", false, S, "GRADES"},

      {-40, -39, "&Purchases", "Record all Animal Purchases", false, S, "PURCHASE"},
      {-42, -39, "&Feeding", "Enter feeding records", true, S, "FEEDING"},
      {-44, -39, "&Weighing", "Record Animal weights", true, S, "ANIMALWEIGHING"},
      {-46, -39, "Vet &treatment", "Record Animal treatments", true, S, "ANIMTREATTRANSACTIONS"},
      {-47, -39, "Vet &mix-treatment", "", false, S, "VETMIXTRANSACTIONS"},
      {-49, -39, "&Camp change", "", true, S, "CHANGECAMPS"},
      {-51, -39, "&Interest", "", true, S, "INTEREST"},
      {-53, -39, "&Animals out", "", true, S, "ANIMALSOUTTRANS"},
      {-54, -39, "&Grading", "The Sales Groups Grades", false, S, "GRADING"},

      {-56, -55, "&Animals", "View and Filter Animals", false, S, "VIEWANIMALS"},
      {-58, -55, "&Transactions", "Enter all transactions", true, S, "TRANSACTIONS"},
      {-59, -55, "Animal t&ransactions", "", false, S, "ANIMTRANSACTIONS"},

      {-62, -61, "&Buyers", "List of buyers", false, S, "PRNBUYERS"},
      {-63, -61, "&Sale Sites", "Print list of Sale Sites", false, S, "PRNSALESITES"},
      {-64, -61, "Br&eeds", "", false, S, "PRNBREEDS"},
      {-66, -61, "&Accounts", "Print list of accounts", true, S, "PRNACCOUNTS"},
      {-68, -61, "&Feeds", "", true, S, "PRNFEEDS"},
      {-69, -61, "&Rations", "", false, S, "PRNRATIONS"},
      {-70, -61, "&Vet treatments", "", false, S, "PRNVETTREATS"},
      {-71, -61, "Vet treatments-&mix", "Print list of Processing files", false, S, "PRNPROCESS"},
      {-73, -61, "Cam&ps", "", true, S, "PRNCAMPS"},
      {-75, -61, "&Units", "", true, S, "PRNUNITS"},
      {-77, -61, "&Interest rates", "", true, S, "PRNINTRATES"},
      {-79, -61, "&Left Herd Reasons", "Print list of Left Herd Reasons", true, S, "PRNLEFTHERD"},
      {-80, -61, "&Clients", "Print list of clients", false, S, "PRNCLIENTS"},
      {-81, -61, "&Grades", "", false, S, "PRNGRADES"},

      {-84, -83, "&Groups", "Print a list of purchase groups", false, S, "PRNPURCHASES"},
      {-85, -83, "Group &Sales Analysis", "Print all purchase groups sales analysis", false, S,
       "PRNSALESANPURCGROUP"},

      {-88, -87, "Camp &List", "", false, S, "PRNCAMPLIST"},
      {-89, -87, "&Transactions", "", false, S, "PRNCAMPTRANSACTIONS"},
      {-91, -87, "&Weigh List", "Print a Camp weighing list", true, S, "PRNCAMPWEIGHLIST"},
      {-92, -87, "AD&G reports", "Print ADG Reports per camp", false, S, "PRNCAMPADG"},

      {-95, -94, "Sales &Groups", "Print a list of sales groups", false, S, "PRNSALES"},
      {-96, -94, "Monthly Sales Anal&ysis", "Print Monthly Sales Analysis", false, S,
       "PRNSALESANALYSIS"},
      {-97, -94, "&Slaughter", "", false, S, "PRNSLAUGHTER"},

      {-100, -99, "Animal &transactions", "", false, S, "PRNANIMTRANS"},
      {-101, -99, "Animal &cost", "", false, S, "PRNANIMALCOST"},
      {-102, -99, "Animals &per group", "", false, S, "PRNANIMALVIEW"},
      {-104, -99, "Account D&etail", "Print all acounts with all detail", true, S,
       "PRNACCOUNTDETAIL"},
      {-105, -99, "&Month Accounts", "Print the accounts monthly", false, S, "PRNMONTHS"},
      {-107, -99, "&Weigh List", "", true, S, "PRNWEIGHLIST"},
      {-108, -99, "&ADG reports", "", false, S, "PRNADG"},
      {-110, -99, "&Dry matter intake", "", true, S, "PRNDMI"},
      {-112, -99, "Se&lected Animals", "", true, S, "PRNSELECTEDANIMALS"},

      {-115, -114, "&Feed graph", "", false, S, "FEEDGRAPH"},
      {-116, -114, "&Ration graph", "", false, S, "RATIONGRAPH"},
      {-117, -114, "&Animal weight:feed ratio", "", false, S, "ANIMWEIGHTFEEDGRAPH"},

      {-119, -118, "&Year-end closing", "", false, S, "YEARCLOSING"},
      {-120, -118, "&Browse Any Table", "", false, S, "CHECKPASSWORD"},

      {-122, -121, "&Contents", "View the contents of the help file", false,
       MenuCommand::HelpContents, ""},
      {-123, -121, "&Search for Help On...", "Search for help on a subject", false,
       MenuCommand::HelpSearch, ""},
      {-124, -121, "&How to Use Help", "How to use Windows Help", false, MenuCommand::HelpOnHelp,
       ""},
  };
  return items;
}

// Scans the items in table order and returns a pointer into the static table, so the pointer never
// dangles. If a number appeared twice, the first row would win.
const MenuItem* findMenuItem(int number) {
  for (const MenuItem& item : menuItems())
    if (item.number == number)
      return &item;
  // Null for any number with no item row, for example -10 (a gap) or -60 (a menu, not an item).
  return nullptr;
}

} // namespace ptl
