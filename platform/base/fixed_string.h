#pragma once
// Fixed-width texts as record fields keep them.
//
// String<N> holds exactly N characters, padded with spaces on the right; CString<N> holds at most
// N-1 characters ended by a zero byte. Widths count bytes of UTF-8. Both cut what is assigned at
// their width, and compare as texts whose trailing spaces do not count ("AB" == "AB  ").

#include <algorithm>
#include <array>
// Qt's meta-object compiler cannot read <compare>; it does not need it.
#ifndef Q_MOC_RUN
#include <compare>
#endif
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace ptl {

// The text without its trailing spaces.
inline std::string_view clipped(std::string_view s) {
  auto end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : s.substr(0, end + 1);
}

// The text with its ASCII letters in upper case: names and codes read without regard to case.
inline std::string upperAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return r;
}

// The text with its ASCII letters in lower case.
inline std::string lowerAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return r;
}

// Whether two texts are the same but for the case of their ASCII letters.
inline bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 'a' + 'A') : a[i];
    const char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 'a' + 'A') : b[i];
    if (x != y)
      return false;
  }
  return true;
}

// How many bytes of s fit in `width` without splitting a UTF-8 character.
inline std::size_t fitUtf8(std::string_view s, std::size_t width) {
  if (s.size() <= width)
    return s.size();
  std::size_t n = width;
  // Step back over continuation bytes (10xxxxxx) to the start of the cut character.
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
    --n;
  return n;
}

// Compares two texts ignoring trailing spaces, byte by byte (case-sensitive).
inline std::strong_ordering compareClipped(std::string_view a, std::string_view b) {
  a = clipped(a);
  b = clipped(b);
  int c = a.compare(b);
  return c < 0 ? std::strong_ordering::less
               : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}

template <std::size_t N> class String {
  static_assert(N > 0, "a text field has at least one character");

public:
  static constexpr std::size_t kSize = N;

  String() { m_data.fill(' '); }
  String(std::string_view s) { assign(s); }
  String(const char* s) { assign(s ? std::string_view(s) : std::string_view{}); }
  String(const std::string& s) { assign(std::string_view(s)); }
  template <std::size_t M> String(const String<M>& o) { assign(o.view()); }

  String& operator=(std::string_view s) { return assign(s); }
  String& operator=(const char* s) { return assign(s ? std::string_view(s) : std::string_view{}); }
  String& operator=(const std::string& s) { return assign(std::string_view(s)); }
  template <std::size_t M> String& operator=(const String<M>& o) { return assign(o.view()); }

  // Texts are UTF-8; a character that does not fit whole is left out.
  String& assign(std::string_view s) {
    std::size_t n = fitUtf8(s, N);
    std::memcpy(m_data.data(), s.data(), n);
    std::fill(m_data.begin() + n, m_data.end(), ' ');
    return *this;
  }

  // The full N characters, padding included.
  std::string_view view() const { return {m_data.data(), N}; }
  // The text without trailing spaces, as shown or written out.
  std::string_view clip() const { return clipped(view()); }
  std::string str() const { return std::string(clip()); }
  bool blank() const { return clip().empty(); }
  void clear() { m_data.fill(' '); }

  static constexpr std::size_t size() { return N; }
  char* data() { return m_data.data(); }
  const char* data() const { return m_data.data(); }
  char& operator[](std::size_t i) { return m_data[i]; }
  char operator[](std::size_t i) const { return m_data[i]; }

  operator std::string_view() const { return clip(); }

  friend bool operator==(const String& a, std::string_view b) {
    return compareClipped(a.view(), b) == 0;
  }
  friend std::strong_ordering operator<=>(const String& a, std::string_view b) {
    return compareClipped(a.view(), b);
  }
  template <std::size_t M> bool operator==(const String<M>& b) const {
    return compareClipped(view(), b.view()) == 0;
  }
  template <std::size_t M> std::strong_ordering operator<=>(const String<M>& b) const {
    return compareClipped(view(), b.view());
  }

private:
  std::array<char, N> m_data;
};

template <std::size_t N> class CString {
  static_assert(N > 1, "a zero-ended text needs room for the zero");

public:
  static constexpr std::size_t kSize = N;

  CString() { m_data.fill('\0'); }
  CString(std::string_view s) { assign(s); }
  CString(const char* s) { assign(s ? std::string_view(s) : std::string_view{}); }
  CString(const std::string& s) { assign(std::string_view(s)); }

  CString& operator=(std::string_view s) { return assign(s); }
  CString& operator=(const char* s) { return assign(s ? std::string_view(s) : std::string_view{}); }
  CString& operator=(const std::string& s) { return assign(std::string_view(s)); }

  CString& assign(std::string_view s) {
    // A zero byte inside the text ends it, as it would in the stored form.
    s = s.substr(0, std::min(s.find('\0'), s.size()));
    std::size_t n = fitUtf8(s, N - 1);
    m_data.fill('\0');
    std::memcpy(m_data.data(), s.data(), n);
    return *this;
  }

  std::string_view view() const { return {m_data.data(), std::strlen(m_data.data())}; }
  std::string_view clip() const { return clipped(view()); }
  std::string str() const { return std::string(clip()); }
  bool blank() const { return clip().empty(); }
  void clear() { m_data.fill('\0'); }

  static constexpr std::size_t size() { return N; }
  const char* c_str() const { return m_data.data(); }

  operator std::string_view() const { return clip(); }

  friend bool operator==(const CString& a, std::string_view b) {
    return compareClipped(a.view(), b) == 0;
  }
  friend std::strong_ordering operator<=>(const CString& a, std::string_view b) {
    return compareClipped(a.view(), b);
  }
  template <std::size_t M> bool operator==(const CString<M>& b) const {
    return compareClipped(view(), b.view()) == 0;
  }
  template <std::size_t M> std::strong_ordering operator<=>(const CString<M>& b) const {
    return compareClipped(view(), b.view());
  }

private:
  std::array<char, N> m_data;
};

} // namespace ptl
