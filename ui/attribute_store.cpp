#include "ui/attribute_store.h"

#include "ui/window_hooks.h"

#include <filesystem>
#include <system_error>

namespace ptl {

PTL_DEFINE_RECORD(ATTRIBUTEPAIR, ATTRIBUTEPAIR_FIELDS, ATTRIBUTEPAIR_KEYS,
                  {.label = "AttributeQ", .prefix = "ATT"})

namespace {

constexpr char kSeparator = '/';

// The running program's full path and name; blank when the system will not tell.
std::string programPath() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

} // namespace

PROATTRIBUTECLASS::PROATTRIBUTECLASS(UserPort* port) : m_port(port), m_queues(port) {}

PROATTRIBUTECLASS::~PROATTRIBUTECLASS() = default;

Queue<ATTRIBUTEPAIR>& PROATTRIBUTECLASS::pairs() {
  if (!ATTRIBUTEQ)
    ATTRIBUTEQ = std::make_unique<Queue<ATTRIBUTEPAIR>>();
  return *ATTRIBUTEQ;
}

std::int64_t PROATTRIBUTECLASS::find(std::string_view name) const {
  if (!ATTRIBUTEQ)
    return -1;
  // Names count over their 30 characters, case included.
  const String<30> key(name);
  for (std::int64_t i = 0; i < ATTRIBUTEQ->records(); ++i)
    if ((*ATTRIBUTEQ)[i].ATTRIBUTE == key)
      return i;
  return -1;
}

void PROATTRIBUTECLASS::INIT(std::string_view name, std::string_view folder) {
  NAME = name;
  std::string path(clipped(folder));
  if (!path.empty()) {
    if (path.back() != kSeparator)
      path += kSeparator;
  } else {
    path = programPath();
  }
  // A folder stays whole; the program's path becomes its folder.
  std::size_t cut = path.find_last_of(kSeparator);
  SAVEPATH = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  LOAD();
}

std::string PROATTRIBUTECLASS::FILENAME() const {
  // The group's name may come from a window's name: it is made usable as a file name first.
  std::string name(NAME.clip());
  PROQCLASS::LEGALIZEFILENAME(name);
  return std::string(clipped(SAVEPATH)) + "setting_" + name + ".xml";
}

void PROATTRIBUTECLASS::LOAD() {
  Queue<ATTRIBUTEPAIR>& q = pairs();
  q.free();
  const std::string file = FILENAME();
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    m_queues.IMPORTFROMXML(file, q, NAME.clip(), 0);
    // A file put in order by hand is read in name order all the same.
    q.sort({q.field(&ATTRIBUTEPAIR::ATTRIBUTE)});
  }
  // Without a file the stamp is that of no pairs, so that a group re-initialised onto a missing
  // file writes nothing until a pair is added.
  QUEUEHASH = static_cast<LONG>(q.hash());
}

void PROATTRIBUTECLASS::SAVE() {
  if (!ATTRIBUTEQ)
    return;
  const auto stamp = static_cast<LONG>(ATTRIBUTEQ->hash());
  if (DEBUGON && m_port)
    m_port->message(std::to_string(stamp) + "|" + std::to_string(QUEUEHASH), "", Icon::None,
                    ButtonOk, ButtonOk);
  if (stamp == QUEUEHASH)
    return;
  // The stamp follows the file, so that saving again without a change writes nothing.
  if (m_queues.EXPORTTOXML(*ATTRIBUTEQ, NAME.clip(), FILENAME()))
    QUEUEHASH = stamp;
}

void PROATTRIBUTECLASS::ADD(std::string_view name, std::string_view value) {
  Queue<ATTRIBUTEPAIR>& q = pairs();
  if (find(name) >= 0)
    return;
  q.buffer().ATTRIBUTE = name;
  q.buffer().VALUE = value;
  q.addSorted({q.field(&ATTRIBUTEPAIR::ATTRIBUTE)});
}

void PROATTRIBUTECLASS::SET(std::string_view name, std::string_view value) {
  pairs();
  if (std::int64_t i = find(name); i >= 0)
    (*ATTRIBUTEQ)[i].VALUE = value;
  else
    ADD(name, value);
}

std::string PROATTRIBUTECLASS::VALUE(std::string_view name) const {
  std::int64_t i = find(name);
  return i < 0 ? std::string() : (*ATTRIBUTEQ)[i].VALUE.str();
}

void PROATTRIBUTECLASS::KILL() {
  if (!ATTRIBUTEQ)
    return;
  ATTRIBUTEQ->free();
  ATTRIBUTEQ.reset();
}

void PROATTRIBUTECLASS::VIEW() {
  if (!ATTRIBUTEQ) {
    if (m_port)
      m_port->message("Attribute object not initialized", "", Icon::None, ButtonOk, ButtonOk);
    return;
  }
  if (const auto& view = uiWindows().viewQueue)
    view(*ATTRIBUTEQ, FILENAME(), m_port);
}

void PROATTRIBUTECLASS::EDIT() {
  if (const auto& edit = uiWindows().editAttributes)
    edit(*this);
}

} // namespace ptl
