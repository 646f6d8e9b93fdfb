/*
 * Checks TStringList as a line store: loading and saving bytes in several encodings, splitting and
 * joining text, sorting, name=value access, delimited text and change events. Most tests fill a
 * list, compare its lines through Items(), then write it out again to pin the round trip. Options
 * such as Sorted, Duplicates, WriteBOM and StrictDelimiter alter the list they are set on, so the
 * order of the statements within a test matters.
 */
#include <gtest/gtest.h>

#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"

using namespace rtl;

namespace {

// Copies the lines into a vector, so a single comparison covers both their number and their order.
std::vector<String> Items(const TStrings& l) {
  std::vector<String> v;
  for (int i = 0; i < l.Count(); ++i) v.push_back(l[i]);
  return v;
}

TEST(StringList, LoadingChoosesTheEncodingByByteOrderMark) {
  // The UTF-16 samples contain zero bytes, so their lengths, 10 and 8, are given explicitly; a
  // plain literal would stop at the first zero. The mark is a separate literal because the a after
  // \xFE would be read as another hex digit.
  struct Cas { std::string octets; TEncoding attendue; std::vector<String> lignes; } cas[] = {
      {"\xEF\xBB\xBF" "\xC3\xA9t\xC3\xA9\r\nb", TEncoding::Utf8, {u"été", u"b"}},
      {std::string("\xFF\xFE" "a\0\r\0\n\0\xAC\x20", 10), TEncoding::Unicode, {u"a", u"€"}},
      {std::string("\xFE\xFF\0a\0\n\x20\xAC", 8), TEncoding::BigEndianUnicode, {u"a", u"€"}},
      {"\xE9t\xE9\n\x80", TEncoding::Ansi, {u"été", u"€"}},  // no mark: ANSI
      {"\xC3\xA9", TEncoding::Ansi, {u"Ã©"}},              // UTF-8 without a mark is read as ANSI
      {"", TEncoding::Ansi, {}},
  };
  for (auto& c : cas) {
    TStringList l;
    l.LoadFromBytes(c.octets);
    EXPECT_EQ(Items(l), c.lignes) << c.octets;
    EXPECT_EQ(l.Encoding(), c.attendue);
    // Saved again in the encoding it was read in, with its mark.
    std::string again = l.SaveToBytes();
    TStringList relu;
    relu.LoadFromBytes(again);
    // Lines are compared, not bytes: saving normalizes line breaks and ends the last line, so the
    // bytes may differ from the input.
    EXPECT_EQ(Items(relu), c.lignes);
    EXPECT_EQ(again.substr(0, Preamble(c.attendue).size()), Preamble(c.attendue));
  }
}

TEST(StringList, ExplicitEncodingSkipsOnlyItsOwnMark) {
  TStringList l;
  l.LoadFromBytes("\xEF\xBB\xBFx", TEncoding::Utf8);
  EXPECT_EQ(Items(l), std::vector<String>{u"x"});
  // Read as ANSI, the UTF-8 mark is ordinary data and becomes three characters.
  l.LoadFromBytes("\xEF\xBB\xBFx", TEncoding::Ansi);
  EXPECT_EQ(Items(l), std::vector<String>{u"ï»¿x"});
  l.LoadFromBytes("ab", TEncoding::Utf8);
  // Turns off the mark that a list loaded as UTF-8 would otherwise write.
  l.WriteBOM = false;
  EXPECT_EQ(l.SaveToBytes(), "ab\r\n");
  TStringList neuf;
  neuf.Add(u"é");
  EXPECT_EQ(neuf.SaveToBytes(), "\xE9\r\n");  // never loaded: ANSI, no mark
  // An encoding passed to SaveToBytes takes precedence over the list's own and brings its mark
  // along.
  EXPECT_EQ(neuf.SaveToBytes(TEncoding::Utf8), "\xEF\xBB\xBF\xC3\xA9\r\n");
}

// CR, LF and CRLF each count as one break. A final break ends the last line and does not open
// another, so a\r\n is one line and a\r\n\r\n is two. Text() writes CRLF after every line.
TEST(StringList, TextSplitsAtEveryLineBreak) {
  struct { String texte; std::vector<String> lignes; String relu; } cas[] = {
      {u"a\r\nb\nc\rd", {u"a", u"b", u"c", u"d"}, u"a\r\nb\r\nc\r\nd\r\n"},
      {u"a\r\n", {u"a"}, u"a\r\n"},
      {u"a\r\n\r\n", {u"a", u""}, u"a\r\n\r\n"},
      {u"", {}, u""},
      {u"\n", {u""}, u"\r\n"},
  };
  for (auto& c : cas) {
    TStringList l;
    l.SetText(c.texte);
    EXPECT_EQ(Items(l), c.lignes);
    EXPECT_EQ(l.Text(), c.relu);
  }
  TStringList l;
  l.SetText(u"a\nb");
  // Only the break after the last line goes away; those between lines stay.
  l.TrailingLineBreak = false;
  EXPECT_EQ(l.Text(), u"a\r\nb");
}

TEST(StringList, SortedListsAndDuplicates) {
  TStringList l;
  l.SetSorted(true);
  for (auto s : {u"b", u"A", u"a", u"C"}) l.Add(s);
  EXPECT_EQ(Items(l), (std::vector<String>{u"A", u"b", u"C"}));  // case-insensitive: "a" ignored
  EXPECT_EQ(l.IndexOf(u"c"), 2);
  int i;
  EXPECT_FALSE(l.Find(u"ab", i));
  // A failed Find still sets the index to the insertion point: ab belongs between A at 0 and b at
  // 2 - 1 = 1.
  EXPECT_EQ(i, 1);
  // A sorted list decides positions itself, so inserting or replacing at a given index is refused.
  EXPECT_THROW(l.Insert(0, u"z"), EStringListError);
  EXPECT_THROW(l.Put(0, u"z"), EStringListError);
  l.Duplicates = TDuplicates::dupError;
  EXPECT_THROW(l.Add(u"B"), EStringListError);
  l.Duplicates = TDuplicates::dupAccept;
  // With duplicates accepted, B goes next to its equal b instead of being dropped or refused.
  l.Add(u"B");
  EXPECT_EQ(Items(l), (std::vector<String>{u"A", u"b", u"B", u"C"}));
  // From here lookups distinguish case, so c no longer finds the C it found at index 2 before.
  l.SetCaseSensitive(true);
  EXPECT_EQ(l.IndexOf(u"c"), -1);
  EXPECT_THROW(l[10], EStringListError);
  EXPECT_THROW(l.Delete(-1), EStringListError);

  TStringList objets;
  objets.AddObject(u"x", std::make_shared<int>(7));
  EXPECT_EQ(*objets.Objects<int>(0), 7);
  TStringList copie = objets;
  // Copying a list carries the attached objects along with the strings.
  EXPECT_EQ(*copie.Objects<int>(0), 7);
}

TEST(StringList, NameValuePairs) {
  TStringList l;
  l.SetText(u"A=1\nsans\nB==2");
  EXPECT_EQ(l.Values(u"a"), u"1");
  // The line is split at its first equals sign, so the second belongs to the value.
  EXPECT_EQ(l.Values(u"B"), u"=2");
  EXPECT_EQ(l.Names(1), u"");
  EXPECT_EQ(l.ValueFromIndex(1), u"");
  // A line without an equals sign has no name and cannot be found by its text.
  EXPECT_EQ(l.IndexOfName(u"sans"), -1);
  // An unknown name is appended as a new line, while a known one, such as A below, is changed in
  // place.
  l.SetValue(u"C", u"3");
  l.SetValue(u"A", u"9");
  EXPECT_EQ(Items(l), (std::vector<String>{u"A=9", u"sans", u"B==2", u"C=3"}));
  l.SetValue(u"A", u"");
  EXPECT_EQ(l.IndexOfName(u"A"), -1);
}

// Quotes protect blanks within an item, and a doubled quote stands for one. Output quotes only
// items that need it, so "a b" keeps its quotes while "c" in plain form would not. A trailing
// comma adds an empty last item.
TEST(StringList, DelimitedText) {
  struct { String texte; std::vector<String> items; String relu; } cas[] = {
      {u"a,b,c", {u"a", u"b", u"c"}, u"a,b,c"},
      {u"\"a b\",\"c\"\"d\"", {u"a b", u"c\"d"}, u"\"a b\",\"c\"\"d\""},
      {u"a b", {u"a", u"b"}, u"a,b"},  // blanks delimit unless strict
      {u"a,", {u"a", u""}, u"a,"},
      {u"  a , b ", {u"a", u"b"}, u"a,b"},
  };
  for (auto& c : cas) {
    TStringList l;
    l.SetCommaText(c.texte);
    EXPECT_EQ(Items(l), c.items) << ToUtf8(c.texte);
    EXPECT_EQ(l.CommaText(), c.relu);
  }
  TStringList l;
  // In strict mode only the delimiter separates, so a b stays one item and is written without
  // quotes.
  l.StrictDelimiter = true;
  l.Delimiter = u';';
  l.SetDelimitedText(u"a b;c");
  EXPECT_EQ(Items(l), (std::vector<String>{u"a b", u"c"}));
  EXPECT_EQ(l.DelimitedText(), u"a b;c");
  l.SetText(u"\n");
  // A list holding one empty line is written as a pair of quotes, which keeps it distinct from a
  // list with no lines.
  EXPECT_EQ(l.DelimitedText(), u"\"\"");
}

TEST(StringList, ChangeEventsComeOncePerUpdate) {
  TStringList l;
  int avant = 0, apres = 0;
  l.OnChanging = [&](TStringList&) { ++avant; };
  l.OnChange = [&](TStringList&) { ++apres; };
  l.Add(u"a");
  EXPECT_EQ(apres, 1);
  l.SetText(u"x\ny\nz");  // one change for the whole text
  EXPECT_EQ(apres, 2);
  EXPECT_EQ(avant, 2);
  l.BeginUpdate();
  l.Add(u"1");
  l.Delete(0);
  l.Put(0, u"w");
  // Updates nest: the inner EndUpdate must stay silent, and only the outermost one reports the
  // three edits as one change.
  l.BeginUpdate();
  l.EndUpdate();
  EXPECT_EQ(apres, 2);
  l.EndUpdate();
  EXPECT_EQ(apres, 3);
  l.Clear();
  l.Clear();  // nothing to clear: no event
  EXPECT_EQ(apres, 4);
  TStringList copie = l;
  // A copy takes the contents but not the handlers, so changing it does not notify the owner of
  // the original.
  EXPECT_FALSE(copie.OnChange);
  l.Add(u"o");
  // An item added without an object holds a null one, and searching for null finds it.
  EXPECT_EQ(l.IndexOfObject(nullptr), 0);
}

}  // namespace
