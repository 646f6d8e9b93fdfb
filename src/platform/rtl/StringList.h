// The run time's string lists: TStrings (the abstract list of lines) and
// TStringList (sorted or not, with duplicates rules, name=value pairs,
// delimited text and the byte-order-mark rules of loading and saving).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"

namespace rtl {

class EStringListError : public Exception { using Exception::Exception; };

// Text encodings a list reads and writes. Ansi is Windows-1252.
enum class TEncoding { Ansi, Utf8, Unicode /* UTF-16 LE */, BigEndianUnicode, Oem };

// The byte-order mark of an encoding (empty for Ansi and Oem).
std::string Preamble(TEncoding e);
std::string EncodeText(StringView text, TEncoding e);
String DecodeText(std::string_view bytes, TEncoding e);

// The encoding a buffer's byte-order mark names, with the mark's size;
// no mark gives `fallback` and 0.
TEncoding DetectEncoding(std::string_view bytes, TEncoding fallback, size_t& preambleSize);

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TStrings {
 public:
  virtual ~TStrings() = default;

  virtual int Count() const = 0;
  virtual String Get(int index) const = 0;
  virtual void Put(int index, const String& s) = 0;
  virtual std::shared_ptr<void> GetObject(int index) const = 0;
  virtual void PutObject(int index, std::shared_ptr<void> obj) = 0;
  virtual void Insert(int index, const String& s) = 0;
  virtual void InsertObject(int index, const String& s, std::shared_ptr<void> obj);
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;
  virtual int Add(const String& s);
  virtual int AddObject(const String& s, std::shared_ptr<void> obj);
  virtual int IndexOf(const String& s) const;

  String operator[](int index) const { return Get(index); }
  String Strings(int index) const { return Get(index); }
  template <class T>
  T* Objects(int index) const { return static_cast<T*>(GetObject(index).get()); }

  int IndexOfObject(const void* obj) const;

  // Changes made between the two come as one: a list's change events fire
  // once, at the outermost EndUpdate.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }

  void AddStrings(const TStrings& other);
  void Assign(const TStrings& other);
  void Append(const String& s) { Add(s); }
  void Move(int from, int to);
  void Exchange(int a, int b);
  bool Empty() const { return Count() == 0; }

  // Every line followed by LineBreak (CRLF); writing splits at CR, LF or CRLF,
  // a final line break giving no empty last line.
  String Text() const;
  void SetText(StringView text);

  // Name=value pairs.
  String Names(int index) const;
  String ValueFromIndex(int index) const;
  String Values(const String& name) const;
  // An empty value removes the pair, as the original run time does.
  void SetValue(const String& name, const String& value);
  int IndexOfName(const String& name) const;
  char16_t NameValueSeparator = u'=';

  // Delimited text: items holding a blank, the quote, the delimiter or a
  // control character are quoted, the quote doubled.
  String DelimitedText() const;
  void SetDelimitedText(StringView text);
  String CommaText() const;
  void SetCommaText(StringView text);
  char16_t Delimiter = u',';
  char16_t QuoteChar = u'"';
  bool StrictDelimiter = false;

  String LineBreak = u"\r\n";
  bool TrailingLineBreak = true;
  // Saving writes the encoding's byte-order mark when set.
  bool WriteBOM = true;

  // Loading without an encoding takes the one the byte-order mark names, else
  // DefaultEncoding (ANSI); with an encoding, its own mark is skipped and any
  // other is read as text. The encoding used is remembered, and saving without
  // an encoding writes in it again (DefaultEncoding when never loaded).
  void LoadFromFile(const String& fileName);
  void LoadFromFile(const String& fileName, TEncoding encoding);
  void LoadFromBytes(std::string_view bytes);
  void LoadFromBytes(std::string_view bytes, TEncoding encoding);
  void SaveToFile(const String& fileName) const;
  void SaveToFile(const String& fileName, TEncoding encoding) const;
  std::string SaveToBytes() const;
  std::string SaveToBytes(TEncoding encoding) const;

  bool HasEncoding() const { return hasEncoding_; }
  TEncoding Encoding() const { return encoding_; }
  TEncoding DefaultEncoding = TEncoding::Ansi;

  // Compares two lines as the list does (TStringList honours CaseSensitive).
  virtual int CompareStrings(const String& a, const String& b) const;

 protected:
  void LoadDecoded(std::string_view bytes, TEncoding encoding, size_t skip);
  virtual void SetUpdateState(bool /*updating*/) {}
  int updateCount_ = 0;
  bool hasEncoding_ = false;
  TEncoding encoding_ = TEncoding::Ansi;
};

class TStringList : public TStrings {
 public:
  TStringList() = default;
  TStringList(const TStringList& other);
  TStringList& operator=(const TStringList& other);

  int Count() const override { return static_cast<int>(items_.size()); }
  String Get(int index) const override;
  void Put(int index, const String& s) override;
  std::shared_ptr<void> GetObject(int index) const override;
  void PutObject(int index, std::shared_ptr<void> obj) override;
  void Insert(int index, const String& s) override;
  void InsertObject(int index, const String& s, std::shared_ptr<void> obj) override;
  void Delete(int index) override;
  void Clear() override;
  int Add(const String& s) override;
  int AddObject(const String& s, std::shared_ptr<void> obj) override;
  int IndexOf(const String& s) const override;
  int CompareStrings(const String& a, const String& b) const override;

  // Binary search of a sorted list: true when found; index is the place of
  // the first equal line, or where s would be inserted.
  bool Find(const String& s, int& index) const;
  void Sort();

  bool Sorted() const { return sorted_; }
  void SetSorted(bool v);
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool v);
  TDuplicates Duplicates = TDuplicates::dupIgnore;

  // Before and after every change, unless inside BeginUpdate/EndUpdate.
  std::function<void(TStringList&)> OnChanging;
  std::function<void(TStringList&)> OnChange;

 protected:
  void SetUpdateState(bool updating) override;
  void Changing();
  void Changed();

 private:
  struct Item {
    String s;
    std::shared_ptr<void> obj;
  };
  void Check(int index) const;
  std::vector<Item> items_;
  bool sorted_ = false;
  bool caseSensitive_ = false;
};

}  // namespace rtl

using TStrings = rtl::TStrings;
using TStringList = rtl::TStringList;
