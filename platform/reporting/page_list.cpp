// The pages of a document, in memory or kept in a temporary file.
//
// A kept page is its items one after another, each in a few bytes: the look it shares with many
// others (kind, font, alignment, picture, size, pen and colours) as a number into the list's
// table of looks, its place as the difference from the item before, and its text and value.
// Each page is then compressed on its own (LZ4: as fast as pages are laid out), so that any page
// can be read at once.

#include "platform/base/store_files.h"
#include "platform/reporting/document.h"

#include <lz4.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <list>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <unistd.h>

namespace ptl::reporting {

namespace {

// What many items share.
struct Look {
  // All an item holds but its place, line, text and value. Items with equal looks share one entry
  // in the store's table, so a field added here must also go into tied, hashOf, sameLook, lookOf
  // and the loop at the end of copy, which gives each read item its look back.
  Item::Kind kind = Item::Kind::Text;
  Font font;
  Align align = Align::Left;
  std::string format;
  // The item's rect size only: x and y differ from item to item and are written with each item.
  Mils width = 0, height = 0;
  Mils lineWidth = 0;
  std::uint32_t color = 0;
  bool filled = false;
  std::uint32_t fillColor = 0;
  std::uint32_t column = 0;
  int fittedPoints = 0;
  Item::Part part = Item::Part::Body;

  // Compares the font only through its name, size, bold, italic and underline, the same members
  // hashOf and sameLook use.
  auto tied() const {
    return std::tie(kind, font.name, font.size, font.bold, font.italic, font.underline, align,
                    format, width, height, lineWidth, color, filled, fillColor, column,
                    fittedPoints, part);
  }
  bool operator==(const Look& other) const { return tied() == other.tied(); }
};

// Every item of a long report is looked up: by a hash of its numbers and its two short texts,
// straight from the item.
std::size_t hashOf(Item::Kind kind, const Font& font, Align align, std::string_view format,
                   Mils width, Mils height, Mils lineWidth, std::uint32_t color, bool filled,
                   std::uint32_t fillColor, std::uint32_t column, int fittedPoints,
                   Item::Part part) {
  // Each mix XORs a 64-bit word into h and multiplies by a fixed odd constant. The small fields
  // are packed into one word by bit position: kind from bit 0, align from 4, the four flags at 8
  // to 11, part from 12, font size from 16, fittedPoints from 32.
  std::uint64_t h = 1469598103934665603ull;
  const auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  mix(static_cast<std::uint64_t>(kind) | static_cast<std::uint64_t>(align) << 4 |
      std::uint64_t(font.bold) << 8 | std::uint64_t(font.italic) << 9 |
      std::uint64_t(font.underline) << 10 | std::uint64_t(filled) << 11 |
      static_cast<std::uint64_t>(part) << 12 |
      static_cast<std::uint64_t>(static_cast<std::uint32_t>(font.size)) << 16 |
      static_cast<std::uint64_t>(static_cast<std::uint32_t>(fittedPoints)) << 32);
  // Casting to 32 bits keeps negative sizes apart from positive ones while fitting two values in
  // one word.
  mix(static_cast<std::uint32_t>(width) | std::uint64_t(static_cast<std::uint32_t>(height)) << 32);
  mix(static_cast<std::uint32_t>(lineWidth) | std::uint64_t(color) << 32);
  mix(fillColor | std::uint64_t(column) << 32);
  mix(std::hash<std::string_view>{}(font.name));
  mix(std::hash<std::string_view>{}(format));
  return static_cast<std::size_t>(h);
}

// is_transparent lets lookIndex.find take an Item itself, so store builds a Look only for an item
// whose look is new. Both overloads must hash an item and its lookOf alike, or find would miss and
// the table would grow a duplicate.
struct LookHash {
  using is_transparent = void;
  std::size_t operator()(const Look& l) const {
    return hashOf(l.kind, l.font, l.align, l.format, l.width, l.height, l.lineWidth, l.color,
                  l.filled, l.fillColor, l.column, l.fittedPoints, l.part);
  }
  std::size_t operator()(const Item& i) const {
    return hashOf(i.kind, i.font, i.align, i.format, i.rect.width, i.rect.height, i.lineWidth,
                  i.color, i.filled, i.fillColor, i.column, i.fittedPoints, i.part);
  }
};

// The cheap fields come first and the two strings last, so most mismatches end before any string
// is compared.
bool sameLook(const Look& l, const Item& i) {
  return l.kind == i.kind && l.font.size == i.font.size && l.font.bold == i.font.bold &&
         l.font.italic == i.font.italic && l.font.underline == i.font.underline &&
         l.align == i.align && l.width == i.rect.width && l.height == i.rect.height &&
         l.lineWidth == i.lineWidth && l.color == i.color && l.filled == i.filled &&
         l.fillColor == i.fillColor && l.column == i.column && l.fittedPoints == i.fittedPoints &&
         l.part == i.part &&
         l.font.name == i.font.name && l.format == i.format;
}

struct LookEqual {
  using is_transparent = void;
  bool operator()(const Look& a, const Look& b) const { return a == b; }
  bool operator()(const Look& l, const Item& i) const { return sameLook(l, i); }
  bool operator()(const Item& i, const Look& l) const { return sameLook(l, i); }
};

Look lookOf(const Item& item) {
  return {item.kind,       item.font,        item.align,     item.format,
          item.rect.width, item.rect.height, item.lineWidth, item.color,
          item.filled,     item.fillColor,   item.column,    item.fittedPoints,
          item.part};
}

// Seven bits to a byte, lowest first, the high bit set on every byte but the last. For example 300
// is written as 0xAC then 0x02, and a 128-bit value takes at most 19 bytes.
void putVarint(std::string& out, unsigned __int128 v) {
  if (v < 0x80) { // most are: small counts and steps
    out += static_cast<char>(v);
    return;
  }
  while (v >= 0x80) {
    out += static_cast<char>(static_cast<unsigned char>(v) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}

// Zigzag: 0, -1, 1, -2, 2 become 0, 1, 2, 3, 4, so a small step backwards stays one byte; -3
// becomes 5. The shift by 127 is all ones for a negative value and zero otherwise.
void putSigned(std::string& out, __int128 v) {
  putVarint(out, (static_cast<unsigned __int128>(v) << 1) ^
                     static_cast<unsigned __int128>(v >> 127));
}

// The length, then the bytes with no terminator; Reader::text reads it back.
void putText(std::string& out, std::string_view text) {
  putVarint(out, text.size());
  out += text;
}

// Reads what putVarint, putSigned and putText wrote, in the same order, and throws runtime_error
// on any read past the end of the page.
class Reader {
public:
  explicit Reader(std::string_view data) : m_data(data) {}

  // The loop takes at most 19 bytes; data that ends early, or a 19th byte that still asks for
  // more, throws.
  unsigned __int128 varint() {
    if (m_at < m_data.size() && !(static_cast<unsigned char>(m_data[m_at]) & 0x80))
      return static_cast<unsigned char>(m_data[m_at++]);
    unsigned __int128 v = 0;
    for (int shift = 0; m_at < m_data.size() && shift < 128; shift += 7) {
      const auto byte = static_cast<unsigned char>(m_data[m_at++]);
      v |= static_cast<unsigned __int128>(byte & 0x7f) << shift;
      if (!(byte & 0x80))
        return v;
    }
    throw std::runtime_error("a kept page of the report is damaged");
  }
  // Undoes putSigned: 5 becomes 2 XOR -1, which is -3.
  __int128 signedVarint() {
    const unsigned __int128 v = varint();
    return static_cast<__int128>(v >> 1) ^ -static_cast<__int128>(v & 1);
  }
  std::string text() {
    const auto n = static_cast<std::size_t>(varint());
    // The length is checked against the bytes left before substr, so a damaged length cannot reach
    // past the page.
    if (n > m_data.size() - m_at)
      throw std::runtime_error("a kept page of the report is damaged");
    std::string t(m_data.substr(m_at, n));
    m_at += n;
    return t;
  }
  unsigned char byte() {
    if (m_at >= m_data.size())
      throw std::runtime_error("a kept page of the report is damaged");
    return static_cast<unsigned char>(m_data[m_at++]);
  }

private:
  std::string_view m_data;
  std::size_t m_at = 0;
};

// One byte after each item's place tells which value follows. kTextItself marks a text value equal
// to the item's text, which is then written once, and kNone has no value.
enum ValueTag : unsigned char { kNone, kTextItself, kText, kNumber, kDate };

// Pages read last, kept so that a page read again, or one read just after, costs nothing.
constexpr std::size_t kPagesRead = 8;

} // namespace

// Pages waiting for the thread that keeps them, at most: the run lays out the next page while the
// last is compressed and written.
constexpr std::size_t kPagesWaiting = 4;

// add queues a page; a thread started by the first add encodes, compresses and appends it to the
// file and records its offset and length in pages; read and copy find a page through that record.
// mutex guards the shared members, and changed wakes both the keeper (a page waiting, stop) and
// those waiting in add, flush and copy (a page kept, a failure).
struct PageList::Store {
  // The keeper checks stop before taking a page, so pages still waiting are dropped, not written.
  // It is joined before fd is closed, so no write is still running on the file when it closes.
  ~Store() {
    {
      std::lock_guard lock(mutex);
      stop = true;
    }
    changed.notify_all();
    if (keeper.joinable())
      keeper.join();
    if (fd >= 0)
      ::close(fd);
  }

  // The temporary file, already unlinked where the system allows, so that nothing is left
  // behind even when the program ends abruptly.
  bool open(const std::string& folder) {
    std::error_code ignored;
    const std::filesystem::path dir = folder.empty() ? std::filesystem::temp_directory_path(ignored)
                                                     : std::filesystem::path(folder);
    // release hands the descriptor to the store, whose destructor closes it; a negative one means
    // no file could be made.
    fd = GatedFile::makeUnnamed(dir.string()).release();
    return fd >= 0;
  }

  // Hands the page to the thread that keeps it.
  void add(Page page) {
    std::unique_lock lock(mutex);
    // At most four pages wait, so the caller is held back when layout runs ahead of compression. A
    // failure wakes it too, so it throws instead of waiting for a keeper that has stopped.
    changed.wait(lock, [this] { return waiting.size() < kPagesWaiting || !failure.empty(); });
    if (!failure.empty())
      throw std::runtime_error(failure);
    waiting.push_back(std::move(page));
    // added counts pages handed over, written or not; size reports it, and copy waits for a page
    // it counts but that is not written yet.
    ++added;
    // Started once, under the lock, by the first page handed over.
    if (!keeper.joinable())
      keeper = std::thread([this] { keep(); });
    changed.notify_all();
  }

  // Until every page handed over is kept.
  void flush() {
    std::unique_lock lock(mutex);
    // Returns on a failure as well, without reporting it.
    changed.wait(lock, [this] { return pages.size() == added || !failure.empty(); });
  }

  // The keeping thread: each page as it comes, in order.
  void keep() {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [this] { return !waiting.empty() || stop; });
      if (stop)
        return;
      // The page stays in waiting, moved from, until it is written, so add's limit counts the page
      // being kept.
      Page page = std::move(waiting.front());
      // Unlocked while compressing and writing, so pages can be added and read meanwhile; store
      // takes the lock itself for the looks and for its record.
      lock.unlock();
      std::string why;
      try {
        store(page);
      } catch (const std::exception& e) {
        why = e.what();
      }
      lock.lock();
      waiting.pop_front();
      // Only the first failure is kept; add and copy throw it.
      if (!why.empty() && failure.empty())
        failure = why;
      changed.notify_all();
    }
  }

  // Each item is written as its look's number, its x as is, its y and line as steps from the item
  // before, a value tag and value, then its text. Items at y 1000 and 1150 give steps 1000 and
  // 150.
  void store(const Page& page) {
    std::string& raw = m_raw;
    raw.clear();
    putVarint(raw, page.items.size());
    Mils y = 0;
    int line = 0;
    {
      // Held through the items because copy reads looks under the same lock. Looks are only
      // appended, so a number once written always names the same look.
      std::lock_guard lock(mutex);
      for (const Item& item : page.items) {
        auto found = lookIndex.find(item);
        if (found == lookIndex.end()) {
          Look look = lookOf(item);
          found = lookIndex.emplace(look, static_cast<int>(looks.size())).first;
          looks.push_back(std::move(look));
        }
        putVarint(raw, static_cast<unsigned>(found->second));
        putSigned(raw, item.rect.x);
        putSigned(raw, item.rect.y - y);
        putSigned(raw, item.line - line);
        y = item.rect.y;
        line = item.line;
        if (const auto* n = std::get_if<Number>(&item.value)) {
          raw += static_cast<char>(kNumber);
          putSigned(raw, n->mantissa());
          putSigned(raw, n->places());
        } else if (const auto* d = std::get_if<DateValue>(&item.value)) {
          raw += static_cast<char>(kDate);
          putSigned(raw, d->day);
        } else if (const auto* t = std::get_if<std::string>(&item.value)) {
          raw += static_cast<char>(*t == item.text ? kTextItself : kText);
          if (*t != item.text)
            putText(raw, *t);
        } else {
          raw += static_cast<char>(kNone);
        }
        putText(raw, item.text);
      }
    }
    if (raw.size() > static_cast<std::size_t>(LZ4_MAX_INPUT_SIZE))
      throw std::runtime_error("a page of the report is too large to keep");
    // Eight bytes of the uncompressed size, in this machine's byte order, then the LZ4 block; the
    // buffer is sized to LZ4's bound, so compression has room for any input.
    m_packed.resize(8 + static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(raw.size()))));
    const int size = LZ4_compress_default(raw.data(), m_packed.data() + 8,
                                          static_cast<int>(raw.size()),
                                          static_cast<int>(m_packed.size() - 8));
    if (size <= 0)
      throw std::runtime_error("a page of the report could not be kept");
    const auto rawSize = static_cast<std::uint64_t>(raw.size());
    std::memcpy(m_packed.data(), &rawSize, 8);
    m_packed.resize(8 + static_cast<std::size_t>(size));
    // end changes only in this method, which runs on the keeper thread alone.
    const std::uint64_t at = end;
    // pwrite writes at an offset without moving a shared position, so readers' preads do not
    // disturb it. A short write is resumed, an interrupted one retried, and a write of nothing is
    // taken as failure.
    for (std::size_t done = 0; done < m_packed.size();) {
      const ssize_t n = ::pwrite(fd, m_packed.data() + done, m_packed.size() - done,
                                 static_cast<off_t>(at + done));
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        throw std::runtime_error(std::string("a page of the report could not be kept: ") +
                                 std::strerror(errno));
      done += static_cast<std::size_t>(n);
    }
    std::lock_guard lock(mutex);
    // The record is added only after the bytes are in the file, so a reader that finds the page
    // also finds its bytes.
    end += m_packed.size();
    pages.push_back({at, m_packed.size()});
  }

  std::size_t size() const {
    std::lock_guard lock(mutex);
    return added;
  }

  // The eight pages read last, most recent first. The returned reference stays valid until the
  // page falls out of the cache. copy runs unlocked, so two threads missing the same page may both
  // decode it and both put it in the cache.
  const Page& read(std::size_t index) {
    {
      std::lock_guard lock(mutex);
      for (auto it = cache.begin(); it != cache.end(); ++it)
        if (it->first == index) {
          cache.splice(cache.begin(), cache, it);
          return cache.front().second;
        }
    }
    Page page = copy(index);
    std::lock_guard lock(mutex);
    if (cache.size() >= kPagesRead)
      cache.pop_back();
    cache.emplace_front(index, std::move(page));
    return cache.front().second;
  }

  // Reads and unpacks the page with buffers of its own, holding the lock only to find the page
  // and to give its items their looks: several threads may read at once.
  Page copy(std::size_t index) {
    std::pair<std::uint64_t, std::size_t> place;
    {
      std::unique_lock lock(mutex);
      // A page never handed over is out of range; one handed over but not yet written is waited
      // for.
      if (index >= added)
        throw std::out_of_range("no such page");
      // A page handed over a moment ago is being kept.
      changed.wait(lock, [&] { return index < pages.size() || !failure.empty(); });
      if (index >= pages.size())
        throw std::runtime_error(failure);
      place = pages[index];
    }
    const auto [at, length] = place;
    std::string packed(length, '\0');
    for (std::size_t done = 0; done < length;) {
      const ssize_t n =
          ::pread(fd, packed.data() + done, length - done, static_cast<off_t>(at + done));
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        throw std::runtime_error("a kept page of the report could not be read");
      done += static_cast<std::size_t>(n);
    }
    std::uint64_t rawSize = 0;
    std::memcpy(&rawSize, packed.data(), 8);
    // Checked before the buffer is made, so a damaged header cannot ask for more than LZ4 can
    // produce.
    if (rawSize > static_cast<std::uint64_t>(LZ4_MAX_INPUT_SIZE))
      throw std::runtime_error("a kept page of the report is damaged");
    std::string raw(rawSize, '\0');
    // Anything but exactly the recorded size counts as damage.
    if (LZ4_decompress_safe(packed.data() + 8, raw.data(), static_cast<int>(length - 8),
                            static_cast<int>(rawSize)) != static_cast<int>(rawSize))
      throw std::runtime_error("a kept page of the report is damaged");

    Page page;
    Reader in(raw);
    // Every item takes several bytes, so a count above the byte count can only come from damage;
    // this bounds the resize.
    const auto count = static_cast<std::size_t>(in.varint());
    if (count > raw.size())
      throw std::runtime_error("a kept page of the report is damaged");
    page.items.resize(count);
    // The look numbers are gathered first and given their looks afterwards under the lock, so
    // decoding runs without it.
    std::vector<std::size_t> lookOf(count);
    Mils y = 0;
    int line = 0;
    for (std::size_t i = 0; i < count; ++i) {
      Item& item = page.items[i];
      lookOf[i] = static_cast<std::size_t>(in.varint());
      item.rect.x = static_cast<Mils>(in.signedVarint());
      // Running sums undo the steps store wrote for y and line.
      y += static_cast<Mils>(in.signedVarint());
      line += static_cast<int>(in.signedVarint());
      item.rect.y = y;
      item.line = line;
      const unsigned char tag = in.byte();
      std::string value;
      // The value comes before the text, in store's order; kTextItself and kNone have nothing to
      // read here.
      switch (tag) {
      case kNumber: {
        const __int128 mantissa = in.signedVarint();
        item.value = Number::scaled(mantissa, static_cast<int>(in.signedVarint()));
        break;
      }
      case kDate:
        item.value = DateValue{static_cast<std::int32_t>(in.signedVarint())};
        break;
      case kText:
        value = in.text();
        break;
      default:
        break;
      }
      item.text = in.text();
      if (tag == kTextItself)
        item.value = item.text;
      else if (tag == kText)
        item.value = std::move(value);
    }
    std::lock_guard lock(mutex);
    for (std::size_t i = 0; i < count; ++i) {
      // A number beyond the table marks the page as damaged.
      if (lookOf[i] >= looks.size())
        throw std::runtime_error("a kept page of the report is damaged");
      const Look& l = looks[lookOf[i]];
      Item& item = page.items[i];
      item.kind = l.kind;
      item.font = l.font;
      item.align = l.align;
      item.format = l.format;
      item.rect.width = l.width;
      item.rect.height = l.height;
      item.lineWidth = l.lineWidth;
      item.color = l.color;
      item.filled = l.filled;
      item.fillColor = l.fillColor;
      item.column = l.column;
      item.fittedPoints = l.fittedPoints;
      item.part = l.part;
    }
    return page;
  }

  int fd = -1;
  mutable std::mutex mutex;
  std::condition_variable changed;
  std::deque<Page> waiting; // handed over, not yet kept
  std::size_t added = 0;    // pages handed over
  std::string failure;      // why the keeping thread could not keep a page
  bool stop = false;
  std::thread keeper;
  // Bytes written so far, which is also where the next page goes; storedBytes returns it.
  std::uint64_t end = 0;
  std::vector<std::pair<std::uint64_t, std::size_t>> pages; // offset and length of each
  std::vector<Look> looks;
  std::unordered_map<Look, int, LookHash, LookEqual> lookIndex;
  std::list<std::pair<std::size_t, Page>> cache; // most recently read first

private:
  std::string m_raw, m_packed; // the adding thread's
};

PageList::PageList() = default;
PageList::~PageList() = default;
// A copy of a spilled list shares its store and its file with the original.
PageList::PageList(const PageList& other) = default;
PageList& PageList::operator=(const PageList& other) = default;
PageList::PageList(PageList&& other) noexcept = default;
PageList& PageList::operator=(PageList&& other) noexcept = default;

// Once spilled a list stays spilled, and a second call does nothing. Each page goes through add,
// so with more than four pages this waits for the keeper; when no file can be made, false is
// returned and the pages stay in memory.
bool PageList::spill(const std::string& folder) {
  if (m_store)
    return true;
  auto store = std::make_shared<Store>();
  if (!store->open(folder))
    return false;
  for (Page& page : m_pages)
    store->add(std::move(page));
  m_pages.clear();
  m_pages.shrink_to_fit();
  m_store = std::move(store);
  return true;
}

std::size_t PageList::size() const {
  return m_store ? m_store->size() : m_pages.size();
}

// A spilled list returns a page from the store's cache, with the limits that read gives the
// reference.
const Page& PageList::operator[](std::size_t index) const {
  return m_store ? m_store->read(index) : m_pages[index];
}

const Page& PageList::at(std::size_t index) const {
  return m_store ? m_store->read(index) : m_pages.at(index);
}

// By value, through the store's copy and past its cache, so several threads can read at once.
Page PageList::copy(std::size_t index) const {
  return m_store ? m_store->copy(index) : m_pages.at(index);
}

PageList::const_iterator PageList::begin() const {
  return {this, 0};
}

PageList::const_iterator PageList::end() const {
  return {this, size()};
}

void PageList::push_back(Page page) {
  if (m_store)
    m_store->add(std::move(page));
  else
    m_pages.push_back(std::move(page));
}

// Only pages in memory can be changed.
Page& PageList::edit(std::size_t index) {
  if (m_store)
    throw std::logic_error("a page kept in its file cannot be changed");
  return m_pages.at(index);
}

// Resetting the store ends its keeper when no copy of the list still shares it, dropping pages not
// yet written.
void PageList::clear() {
  m_store.reset();
  m_pages.clear();
}

// Waits first, so the count includes every page handed over that could be written.
std::uint64_t PageList::storedBytes() const {
  if (!m_store)
    return 0;
  m_store->flush();
  std::lock_guard lock(m_store->mutex);
  return m_store->end;
}

} // namespace ptl::reporting
