/*
 * Keeps an ordered list of text lines, with an optional shared object beside a line, and turns it
 * into plain text, name=value pairs, delimited text or encoded bytes and back. TStrings does this
 * through virtual calls such as Get, Add and Delete, while TStringList holds the items and decides
 * their order, duplicates and events. A load goes from file to bytes, through decoding and line
 * splitting, to Add; a save takes the reverse path. Both classes share updateCount_, which
 * silences single change events while above zero. A sorted list must stay in CompareStrings order,
 * because Find searches it by halves.
 */
#include "platform/rtl/StringList.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

namespace rtl {

namespace {

[[noreturn]] void ListIndexError(int index) {
  throw EStringListError(Format(u"Index de liste hors limites (%d)", {index}));
}

[[noreturn]] void SortedListError() {
  throw EStringListError(u"Opération non autorisée sur une liste triée");
}

String SystemErrorText(int err) {
  char buf[256];
  // The GNU strerror_r returns the message, which may lie outside buf, so its result is converted
  // and not the buffer.
  return FromUtf8(strerror_r(err, buf, sizeof buf));
}

}  // namespace

std::string Preamble(TEncoding e) {
  switch (e) {
    case TEncoding::Utf8: return "\xEF\xBB\xBF";
    case TEncoding::Unicode: return "\xFF\xFE";
    case TEncoding::BigEndianUnicode: return "\xFE\xFF";
    default: return {};
  }
}

std::string EncodeText(StringView text, TEncoding e) {
  switch (e) {
    case TEncoding::Ansi: return ToAnsi(text);
    case TEncoding::Oem: return ToOem(text);
    case TEncoding::Utf8: return ToUtf8(text);
    case TEncoding::Unicode:
    // The text's code units go out as they are, surrogate pairs included. The euro sign U+20AC
    // becomes AC 20 in Unicode and 20 AC in BigEndianUnicode.
    case TEncoding::BigEndianUnicode: {
      std::string out;
      out.reserve(text.size() * 2);
      bool le = e == TEncoding::Unicode;
      for (char16_t c : text) {
        char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
        out.push_back(le ? lo : hi);
        out.push_back(le ? hi : lo);
      }
      return out;
    }
  }
  return {};
}

String DecodeText(std::string_view bytes, TEncoding e) {
  switch (e) {
    case TEncoding::Ansi: return FromAnsi(bytes);
    case TEncoding::Oem: return FromOem(bytes);
    case TEncoding::Utf8: return FromUtf8(bytes);
    case TEncoding::Unicode:
    case TEncoding::BigEndianUnicode: {
      String out;
      out.reserve(bytes.size() / 2);
      bool le = e == TEncoding::Unicode;
      // An odd last byte is no code unit and is dropped.
      for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // Without the unsigned casts a byte from 0x80 up could be sign-extended and fill the upper
        // bits of the code unit. AC 20 read as little endian gives 0xAC | 0x2000 = 0x20AC.
        auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        out.push_back(static_cast<char16_t>(le ? (a | (b << 8)) : ((a << 8) | b)));
      }
      return out;
    }
  }
  return {};
}

TEncoding DetectEncoding(std::string_view bytes, TEncoding fallback, size_t& preambleSize) {
  for (TEncoding e : {TEncoding::Unicode, TEncoding::BigEndianUnicode, TEncoding::Utf8}) {
    std::string p = Preamble(e);
    // substr cuts at the end of the buffer, so one shorter than the mark compares unequal instead
    // of being read past its end. No mark here begins another, so the order of the tries does not
    // change the result.
    if (bytes.substr(0, p.size()) == p) {
      preambleSize = p.size();
      return e;
    }
  }
  preambleSize = 0;
  return fallback;
}

// ---- TStrings ----

void TStrings::InsertObject(int index, const String& s, std::shared_ptr<void> obj) {
  Insert(index, s);
  PutObject(index, std::move(obj));
}

int TStrings::Add(const String& s) {
  int i = Count();
  Insert(i, s);
  return i;
}

// The object goes to the index Add returned, not to the old Count(), so it still meets its line
// when an overriding Add places the line elsewhere.
int TStrings::AddObject(const String& s, std::shared_ptr<void> obj) {
  int i = Add(s);
  PutObject(i, std::move(obj));
  return i;
}

// Both sides are put in upper case, then compared by code unit and not by dictionary order: É
// (U+00C9) sorts after Z (U+005A).
int TStrings::CompareStrings(const String& a, const String& b) const {
  String ua = AnsiUpperCase(a), ub = AnsiUpperCase(b);
  return ua < ub ? -1 : (ua == ub ? 0 : 1);
}

int TStrings::IndexOf(const String& s) const {
  for (int i = 0, n = Count(); i < n; ++i)
    if (CompareStrings(Get(i), s) == 0) return i;
  return -1;
}

// Compares addresses, not contents. A null obj finds the first line that has no object.
int TStrings::IndexOfObject(const void* obj) const {
  for (int i = 0, n = Count(); i < n; ++i)
    if (GetObject(i).get() == obj) return i;
  return -1;
}

// SetUpdateState runs while the counter is still 0, as TStringList::Changing stays silent once it
// is above 0. Nested calls only count.
void TStrings::BeginUpdate() {
  if (updateCount_ == 0) SetUpdateState(true);
  ++updateCount_;
}

void TStrings::EndUpdate() {
  // The counter drops to 0 before SetUpdateState, so that Changed can fire. A call without a
  // matching BeginUpdate does nothing.
  if (updateCount_ > 0 && --updateCount_ == 0) SetUpdateState(false);
}

namespace {
// BeginUpdate/EndUpdate around a block, also when it fails.
struct MiseAJour {
  explicit MiseAJour(TStrings& l) : l_(l) { l_.BeginUpdate(); }
  ~MiseAJour() { l_.EndUpdate(); }
  TStrings& l_;
};
}  // namespace

void TStrings::AddStrings(const TStrings& other) {
  // Copied first so that adding a list to itself terminates.
  std::vector<std::pair<String, std::shared_ptr<void>>> copy;
  for (int i = 0; i < other.Count(); ++i) copy.emplace_back(other.Get(i), other.GetObject(i));
  MiseAJour maj(*this);
  // AddObject applies this list's own sorting and duplicates rule, so lines may land elsewhere
  // than at the end or be left out.
  for (auto& [s, o] : copy) AddObject(s, o);
}

void TStrings::Assign(const TStrings& other) {
  // Assigning a list to itself must stop here, since Clear would empty the source before it is
  // read.
  if (&other == this) return;
  MiseAJour maj(*this);
  Clear();
  AddStrings(other);
  // Only these four settings follow the lines. LineBreak, WriteBOM and the remembered encoding
  // stay those of the target.
  NameValueSeparator = other.NameValueSeparator;
  Delimiter = other.Delimiter;
  QuoteChar = other.QuoteChar;
  StrictDelimiter = other.StrictDelimiter;
}

// The position `to` counts in the list after the removal: with A, B, C, Move(0, 2) leaves B, C and
// inserts A at 2, giving B, C, A. Line and object are read first because Delete drops them.
void TStrings::Move(int from, int to) {
  if (from == to) return;
  MiseAJour maj(*this);
  String s = Get(from);
  auto o = GetObject(from);
  Delete(from);
  InsertObject(to, s, o);
}

void TStrings::Exchange(int a, int b) {
  MiseAJour maj(*this);
  String sa = Get(a), sb = Get(b);
  auto oa = GetObject(a), ob = GetObject(b);
  Put(a, sb);
  PutObject(a, ob);
  Put(b, sa);
  PutObject(b, oa);
}

String TStrings::Text() const {
  String out;
  for (int i = 0, n = Count(); i < n; ++i) {
    out += Get(i);
    // Without TrailingLineBreak the break only separates lines, so the last one ends bare.
    if (i + 1 < n || TrailingLineBreak) out += LineBreak;
  }
  return out;
}

// Cuts at each break and adds the piece before it. "a\r\n\r\nb" gives a, an empty line and b;
// "a\r\n" gives a alone, as the loop ends once the break is consumed. Empty text gives no line.
void TStrings::SetText(StringView text) {
  MiseAJour maj(*this);
  Clear();
  size_t i = 0;
  while (i < text.size()) {
    size_t j = i;
    while (j < text.size() && text[j] != u'\r' && text[j] != u'\n') ++j;
    Add(String(text.substr(i, j - i)));
    // CR is tested before LF so that a CRLF pair is consumed as one break. LF followed by CR
    // counts as two.
    if (j < text.size() && text[j] == u'\r') ++j;
    if (j < text.size() && text[j] == u'\n') ++j;
    i = j;
  }
}

String TStrings::Names(int index) const {
  String s = Get(index);
  size_t p = s.find(NameValueSeparator);
  return p == String::npos ? String() : s.substr(0, p);
}

// The first separator divides the line, so "a=b=c" has the name a and the value "b=c". A line
// without one yields an empty value, as it yields an empty name in Names.
String TStrings::ValueFromIndex(int index) const {
  String s = Get(index);
  size_t p = s.find(NameValueSeparator);
  return p == String::npos ? String() : s.substr(p + 1);
}

int TStrings::IndexOfName(const String& name) const {
  for (int i = 0, n = Count(); i < n; ++i) {
    String s = Get(i);
    size_t p = s.find(NameValueSeparator);
    // Lines without a separator are passed over, even when their whole text equals the name. Case
    // counts as CompareStrings of the actual list decides.
    if (p != String::npos && CompareStrings(s.substr(0, p), name) == 0) return i;
  }
  return -1;
}

// A missing name and a pair with nothing after the separator both give an empty string;
// IndexOfName tells them apart.
String TStrings::Values(const String& name) const {
  int i = IndexOfName(name);
  return i < 0 ? String() : ValueFromIndex(i);
}

void TStrings::SetValue(const String& name, const String& value) {
  MiseAJour maj(*this);
  int i = IndexOfName(name);
  if (!value.empty()) {
    String line = name + NameValueSeparator + value;
    if (i < 0) Add(line);
    else Put(i, line);
  } else if (i >= 0) {
    Delete(i);
  }
}

String TStrings::DelimitedText() const {
  int n = Count();
  // A single empty line is written as two quotes, because an empty result already stands for a
  // list with no lines. SetDelimitedText reads the two quotes back as one empty item.
  if (n == 1 && Get(0).empty()) return String(2, QuoteChar);
  String out;
  for (int i = 0; i < n; ++i) {
    String s = Get(i);
    bool quote = false;
    for (char16_t c : s) {
      if (c == 0) break;
      // Blanks and control characters call for quotes only when StrictDelimiter is off, since only
      // then does the reader split at them. The items "a b" and "c" give "a b",c in that mode and
      // a b,c in strict mode.
      if (c == QuoteChar || c == Delimiter || (!StrictDelimiter && c <= u' ')) {
        quote = true;
        break;
      }
    }
    if (quote) {
      String q(1, QuoteChar);
      for (char16_t c : s) {
        q.push_back(c);
        if (c == QuoteChar) q.push_back(c);
      }
      q.push_back(QuoteChar);
      s = q;
    }
    if (i) out.push_back(Delimiter);
    out += s;
  }
  return out;
}

void TStrings::SetDelimitedText(StringView v) {
  MiseAJour maj(*this);
  Clear();
  size_t p = 0, n = v.size();
  // Reading past the end yields 0, which serves as the end mark for the loops below, so they need
  // no separate bounds test. An unquoted U+0000 ends the parsing too.
  auto at = [&](size_t k) -> char16_t { return k < n ? v[k] : 0; };
  // 0 is not a blank; otherwise the skipping loops would run on past the end.
  auto blank = [](char16_t c) { return c >= 1 && c <= u' '; };
  if (!StrictDelimiter)
    while (blank(at(p))) ++p;
  while (at(p) != 0) {
    String s;
    if (at(p) == QuoteChar) {
      ++p;
      // Inside quotes the end is tested by position, so blanks, delimiters and even U+0000 are
      // kept. A missing closing quote takes the rest of the text.
      while (p < n) {
        if (v[p] == QuoteChar) {
          if (at(p + 1) == QuoteChar) {
            s.push_back(QuoteChar);
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        s.push_back(v[p++]);
      }
    } else {
      // Outside strict mode a blank ends the item as the delimiter does, so "a b,c" gives a, b and
      // c; in strict mode it gives "a b" and c.
      size_t start = p;
      while (((!StrictDelimiter && at(p) > u' ') || (StrictDelimiter && at(p) != 0)) && at(p) != Delimiter) ++p;
      s = String(v.substr(start, p - start));
    }
    Add(s);
    if (!StrictDelimiter)
      while (blank(at(p))) ++p;
    if (at(p) == Delimiter) {
      // A delimiter at the very end announces one more, empty item: "a," gives a and an empty
      // line. The main loop would stop at the end mark without adding it.
      if (at(p + 1) == 0) Add(String());
      do ++p;
      while (!StrictDelimiter && blank(at(p)));
    }
  }
}

// A fresh TStringList brings the default comma, double quote and non-strict mode, so this list's
// own delimiter settings neither affect the result nor change.
String TStrings::CommaText() const {
  TStringList tmp;
  tmp.AddStrings(*this);
  return tmp.DelimitedText();
}

void TStrings::SetCommaText(StringView text) {
  TStringList tmp;
  tmp.SetDelimitedText(text);
  MiseAJour maj(*this);
  Clear();
  AddStrings(tmp);
}

// skip must not exceed the size of bytes, or substr throws. The encoding is stored for a later
// SaveToBytes without an argument.
void TStrings::LoadDecoded(std::string_view bytes, TEncoding encoding, size_t skip) {
  encoding_ = encoding;
  hasEncoding_ = true;
  SetText(DecodeText(bytes.substr(skip), encoding));
}

void TStrings::LoadFromBytes(std::string_view bytes) {
  size_t skip;
  TEncoding e = DetectEncoding(bytes, DefaultEncoding, skip);
  LoadDecoded(bytes, e, skip);
}

void TStrings::LoadFromBytes(std::string_view bytes, TEncoding encoding) {
  std::string p = Preamble(encoding);
  // Ansi and Oem have an empty mark, so nothing is skipped for them.
  size_t skip = (!p.empty() && bytes.substr(0, p.size()) == p) ? p.size() : 0;
  LoadDecoded(bytes, encoding, skip);
}

namespace {

std::string ReadWholeFile(const String& fileName) {
  std::string path = ToUtf8(fileName);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // errno is saved at once, because the calls that build the message may change it.
    int err = errno;
    throw EFOpenError(Format(u"Impossible d'ouvrir le fichier \"%s\". %s", {fileName, SystemErrorText(err)}));
  }
  std::string data;
  char buf[65536];
  for (;;) {
    ssize_t r = ::read(fd, buf, sizeof buf);
    if (r < 0) {
      // A signal interrupted the read before any data arrived; the same read is tried again.
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      throw EReadError(Format(u"Erreur de lecture du fichier \"%s\". %s", {fileName, SystemErrorText(err)}));
    }
    if (r == 0) break;
    data.append(buf, static_cast<size_t>(r));
  }
  ::close(fd);
  return data;
}

void WriteWholeFile(const String& fileName, const std::string& data) {
  std::string path = ToUtf8(fileName);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    int err = errno;
    throw EFCreateError(Format(u"Impossible de créer le fichier \"%s\". %s", {fileName, SystemErrorText(err)}));
  }
  size_t done = 0;
  // write may accept fewer bytes than asked, so the loop goes on from the first unwritten one.
  while (done < data.size()) {
    ssize_t w = ::write(fd, data.data() + done, data.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      throw EWriteError(Format(u"Erreur d'écriture du fichier \"%s\". %s", {fileName, SystemErrorText(err)}));
    }
    done += static_cast<size_t>(w);
  }
  // Some file systems report a failed write only at close, so its result counts as part of the
  // writing.
  if (::close(fd) != 0) {
    int err = errno;
    throw EWriteError(Format(u"Erreur d'écriture du fichier \"%s\". %s", {fileName, SystemErrorText(err)}));
  }
}

}  // namespace

// The whole file is read before the list is touched, so a file that cannot be opened or read
// leaves the lines as they were.
void TStrings::LoadFromFile(const String& fileName) { LoadFromBytes(ReadWholeFile(fileName)); }
void TStrings::LoadFromFile(const String& fileName, TEncoding encoding) {
  LoadFromBytes(ReadWholeFile(fileName), encoding);
}

std::string TStrings::SaveToBytes() const { return SaveToBytes(hasEncoding_ ? encoding_ : DefaultEncoding); }

std::string TStrings::SaveToBytes(TEncoding encoding) const {
  std::string out = WriteBOM ? Preamble(encoding) : std::string();
  out += EncodeText(Text(), encoding);
  return out;
}

// The bytes are built before WriteWholeFile opens and truncates the file, so an exception while
// encoding leaves the old contents in place.
void TStrings::SaveToFile(const String& fileName) const { WriteWholeFile(fileName, SaveToBytes()); }
void TStrings::SaveToFile(const String& fileName, TEncoding encoding) const {
  WriteWholeFile(fileName, SaveToBytes(encoding));
}

// ---- TStringList ----

// A copy takes the lines and settings, not the handlers nor an update in progress.
TStringList::TStringList(const TStringList& other) : TStrings(other) {
  // The base copy also took the source's counter. A nonzero one would keep the copy's events
  // silent, as no EndUpdate is due on it.
  updateCount_ = 0;
  items_ = other.items_;
  sorted_ = other.sorted_;
  caseSensitive_ = other.caseSensitive_;
  Duplicates = other.Duplicates;
}

TStringList& TStringList::operator=(const TStringList& other) {
  if (this != &other) {
    int encours = updateCount_;
    Changing();
    TStrings::operator=(other);
    // Puts back this list's own nesting, overwritten by the base assignment, before Changed
    // consults it. The handlers of this list are kept.
    updateCount_ = encours;
    items_ = other.items_;
    sorted_ = other.sorted_;
    caseSensitive_ = other.caseSensitive_;
    Duplicates = other.Duplicates;
    Changed();
  }
  return *this;
}

void TStringList::Check(int index) const {
  if (index < 0 || index >= Count()) ListIndexError(index);
}

String TStringList::Get(int index) const {
  Check(index);
  return items_[static_cast<size_t>(index)].s;
}

void TStringList::Put(int index, const String& s) {
  // Replacing text in place could break the order Find depends on, so a sorted list takes new
  // lines through Add only.
  if (sorted_) SortedListError();
  Check(index);
  Changing();
  items_[static_cast<size_t>(index)].s = s;
  Changed();
}

std::shared_ptr<void> TStringList::GetObject(int index) const {
  Check(index);
  return items_[static_cast<size_t>(index)].obj;
}

// Allowed on a sorted list too, as the order depends on the text alone.
void TStringList::PutObject(int index, std::shared_ptr<void> obj) {
  Check(index);
  Changing();
  items_[static_cast<size_t>(index)].obj = std::move(obj);
  Changed();
}

void TStringList::Insert(int index, const String& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const String& s, std::shared_ptr<void> obj) {
  if (sorted_) SortedListError();
  // An index equal to Count() is valid and appends. The tests come before Changing, so a refused
  // call fires no event.
  if (index < 0 || index > Count()) ListIndexError(index);
  Changing();
  items_.insert(items_.begin() + index, Item{s, std::move(obj)});
  Changed();
}

void TStringList::Delete(int index) {
  Check(index);
  Changing();
  items_.erase(items_.begin() + index);
  Changed();
}

void TStringList::Clear() {
  // Clearing an empty list changes nothing and fires no event.
  if (items_.empty()) return;
  Changing();
  items_.clear();
  Changed();
}

void TStringList::Changing() {
  if (updateCount_ == 0 && OnChanging) OnChanging(*this);
}

void TStringList::Changed() {
  if (updateCount_ == 0 && OnChange) OnChange(*this);
}

void TStringList::SetUpdateState(bool updating) {
  if (updating) Changing();
  else Changed();
}

int TStringList::Add(const String& s) { return AddObject(s, nullptr); }

int TStringList::AddObject(const String& s, std::shared_ptr<void> obj) {
  // An unsorted list appends without looking at Duplicates; that rule works only through Find,
  // which needs sorted items.
  if (!sorted_) {
    Changing();
    items_.push_back(Item{s, std::move(obj)});
    Changed();
    return Count() - 1;
  }
  int index;
  if (Find(s, index)) {
    // The line already there keeps its spelling and its object; the new obj is dropped and no
    // event fires.
    if (Duplicates == TDuplicates::dupIgnore) return index;
    if (Duplicates == TDuplicates::dupError)
      throw EStringListError(u"La liste de chaînes n'accepte pas les doublons");
    // Accepted duplicates go after their equals, so that insertion order holds.
    while (index < Count() && CompareStrings(items_[static_cast<size_t>(index)].s, s) == 0) ++index;
  }
  Changing();
  items_.insert(items_.begin() + index, Item{s, std::move(obj)});
  Changed();
  return index;
}

int TStringList::CompareStrings(const String& a, const String& b) const {
  if (caseSensitive_) return a < b ? -1 : (a == b ? 0 : 1);
  return TStrings::CompareStrings(a, b);
}

// Requires items in the order of the present CompareStrings and does not check it. A match does
// not stop the search but moves hi below it, to reach the first equal line. In a, b, b, c, looking
// for b hits index 1, then compares a at 0 and ends with lo = 1.
bool TStringList::Find(const String& s, int& index) const {
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = CompareStrings(items_[static_cast<size_t>(mid)].s, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) found = true;
    }
  }
  index = lo;
  return found;
}

int TStringList::IndexOf(const String& s) const {
  if (!sorted_) return TStrings::IndexOf(s);
  int index;
  return Find(s, index) ? index : -1;
}

void TStringList::Sort() {
  if (Count() < 2) return;
  Changing();
  // The stable sort keeps equal lines, and the objects that travel with them, in their former
  // order.
  std::stable_sort(items_.begin(), items_.end(),
                   [this](const Item& a, const Item& b) { return CompareStrings(a.s, b.s) < 0; });
  Changed();
}

void TStringList::SetSorted(bool v) {
  // Sorts before the flag is set, as later additions rely on the order. Duplicates already present
  // stay, and turning the flag off leaves the lines where they are.
  if (v && !sorted_) Sort();
  sorted_ = v;
}

void TStringList::SetCaseSensitive(bool v) {
  if (v == caseSensitive_) return;
  // Set before sorting, since CompareStrings reads it. The order can differ: a, B when case is
  // ignored, but B, a when it counts.
  caseSensitive_ = v;
  if (sorted_) Sort();
}

}  // namespace rtl
