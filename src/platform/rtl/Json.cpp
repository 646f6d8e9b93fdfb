/*
 * Reads JSON text into a tree of shared values, looks values up in it by path, and writes it back
 * as compact text. ParseJSONValue runs one recursive-descent pass: a single cursor moves through
 * the text, Valeur calls itself for nested values, and each helper leaves the cursor just past
 * what it consumed. The first error throws, so a caller gets a whole tree or none. Values own
 * copies of their text, while the pointers lookups return are borrowed from the tree.
 */
#include "platform/rtl/Json.h"

#include "platform/rtl/Format.h"

namespace rtl {

namespace {

// Bounds the recursion of Valeur, so that deeply nested input raises a parse error instead of
// exhausting the stack. The root has depth 0 and a value at depth 512 still passes, which allows
// 513 nested arrays.
constexpr int ProfondeurMax = 512;

struct Analyseur {
  StringView s;
  size_t i = 0;

  // Reports the cursor as a zero-based offset: "[1 2]" fails at position 3. Where a character was
  // consumed before its test, as in Hex4, the position is one past it.
  [[noreturn]] void Erreur() {
    throw EJSONParseException(Format(u"JSON incorrect à la position %d", {static_cast<int>(i)}));
  }
  void Blancs() {
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t' || s[i] == u'\r' || s[i] == u'\n')) ++i;
  }
  // Advances only on a full match. It tests a prefix, so "truex" matches here and the leftover "x"
  // is refused by whoever reads next.
  bool Mot(StringView m) {
    if (s.substr(i, m.size()) == m) {
      i += m.size();
      return true;
    }
    return false;
  }
  // Folds four digits into one UTF-16 unit, high digit first: "00e9" gives 0xE9. The length test
  // comes first because the loop reads without checking.
  int Hex4() {
    if (i + 4 > s.size()) Erreur();
    int v = 0;
    for (int k = 0; k < 4; ++k) {
      char16_t c = s[i++];
      v <<= 4;
      if (c >= u'0' && c <= u'9') v |= c - u'0';
      else if (c >= u'a' && c <= u'f') v |= c - u'a' + 10;
      else if (c >= u'A' && c <= u'F') v |= c - u'A' + 10;
      else Erreur();
    }
    return v;
  }
  String Chaine() {
    if (i >= s.size() || s[i] != u'"') Erreur();
    ++i;
    String out;
    while (true) {
      if (i >= s.size()) Erreur();
      char16_t c = s[i++];
      if (c == u'"') return out;
      // Raw control characters are refused inside a string; a line break has to arrive as an
      // escape.
      if (c < 0x20) Erreur();
      if (c != u'\\') {
        out.push_back(c);
        continue;
      }
      if (i >= s.size()) Erreur();
      char16_t e = s[i++];
      switch (e) {
        case u'"': out.push_back(u'"'); break;
        case u'\\': out.push_back(u'\\'); break;
        case u'/': out.push_back(u'/'); break;
        case u'b': out.push_back(u'\b'); break;
        case u'f': out.push_back(u'\f'); break;
        case u'n': out.push_back(u'\n'); break;
        case u'r': out.push_back(u'\r'); break;
        case u't': out.push_back(u'\t'); break;
        // Each escape adds one unit, so a surrogate pair written as two escapes joins up in the
        // output by itself. A lone half is kept as it is.
        case u'u': out.push_back(static_cast<char16_t>(Hex4())); break;
        default: Erreur();
      }
    }
  }
  std::shared_ptr<TJSONValue> Valeur(int profondeur) {
    if (profondeur > ProfondeurMax) Erreur();
    Blancs();
    if (i >= s.size()) Erreur();
    char16_t c = s[i];
    if (c == u'{') {
      ++i;
      auto v = std::make_shared<TJSONValue>(TJSONValue::Kind::Object);
      Blancs();
      // The empty object is handled apart because the loop below insists on a name. For the same
      // reason a comma before the closing brace is an error.
      if (i < s.size() && s[i] == u'}') {
        ++i;
        return v;
      }
      while (true) {
        Blancs();
        String nom = Chaine();
        Blancs();
        if (i >= s.size() || s[i] != u':') Erreur();
        ++i;
        // Duplicate names are all kept, in text order; Get then answers with the first.
        v->Pairs.emplace_back(std::move(nom), Valeur(profondeur + 1));
        Blancs();
        if (i < s.size() && s[i] == u',') {
          ++i;
          continue;
        }
        if (i < s.size() && s[i] == u'}') {
          ++i;
          return v;
        }
        Erreur();
      }
    }
    if (c == u'[') {
      ++i;
      auto v = std::make_shared<TJSONValue>(TJSONValue::Kind::Array);
      Blancs();
      if (i < s.size() && s[i] == u']') {
        ++i;
        return v;
      }
      while (true) {
        v->Items.push_back(Valeur(profondeur + 1));
        Blancs();
        if (i < s.size() && s[i] == u',') {
          ++i;
          continue;
        }
        if (i < s.size() && s[i] == u']') {
          ++i;
          return v;
        }
        Erreur();
      }
    }
    if (c == u'"') {
      auto v = std::make_shared<TJSONValue>(TJSONValue::Kind::String);
      v->SetText(Chaine());
      return v;
    }
    if (Mot(u"true")) {
      auto v = std::make_shared<TJSONValue>(TJSONValue::Kind::True);
      v->SetText(u"true");
      return v;
    }
    if (Mot(u"false")) {
      auto v = std::make_shared<TJSONValue>(TJSONValue::Kind::False);
      v->SetText(u"false");
      return v;
    }
    if (Mot(u"null")) {
      auto v = std::make_shared<TJSONValue>(TJSONValue::Kind::Null);
      v->SetText(u"null");
      return v;
    }
    // Whatever matched nothing above is tried as a number, so a stray character ends in the error
    // for missing digits. The number is only scanned, never converted: its exact text is stored,
    // and no digits are lost when it is written back.
    size_t debut = i;
    if (i < s.size() && s[i] == u'-') ++i;
    size_t chiffres = i;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') ++i;
    if (i == chiffres) Erreur();
    if (i < s.size() && s[i] == u'.') {
      ++i;
      size_t d = i;
      while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') ++i;
      if (i == d) Erreur();
    }
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
      ++i;
      if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
      size_t d = i;
      while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') ++i;
      if (i == d) Erreur();
    }
    auto v = std::make_shared<TJSONValue>(TJSONValue::Kind::Number);
    v->SetText(String(s.substr(debut, i - debut)));
    return v;
  }
};

void EcrireChaine(String& out, const String& t) {
  out.push_back(u'"');
  for (char16_t c : t) {
    switch (c) {
      case u'"': out += u"\\\""; break;
      case u'\\': out += u"\\\\"; break;
      case u'\n': out += u"\\n"; break;
      case u'\r': out += u"\\r"; break;
      case u'\t': out += u"\\t"; break;
      default:
        if (c < 0x20) out += u"\\u" + IntToHex(c, 4);
        else out.push_back(c);
    }
  }
  out.push_back(u'"');
}

}  // namespace

std::shared_ptr<TJSONValue> ParseJSONValue(StringView text) {
  Analyseur a{text};
  auto v = a.Valeur(0);
  a.Blancs();
  // Only blanks may follow the root value; "1 2" is refused here.
  if (a.i != text.size()) a.Erreur();
  return v;
}

const TJSONValue* TJSONValue::Get(StringView name) const {
  if (kind_ != Kind::Object) return nullptr;
  for (const auto& [n, v] : Pairs)
    if (n == name) return v.get();
  return nullptr;
}

// Walks one step per turn and stops as soon as a step yields nullptr. An empty path returns the
// value itself, and dots are merely skipped, so "a..b" finds the same as "a.b".
const TJSONValue* TJSONValue::FindValue(StringView path) const {
  const TJSONValue* cur = this;
  size_t i = 0;
  while (cur && i < path.size()) {
    if (path[i] == u'.') {
      ++i;
      continue;
    }
    if (path[i] == u'[') {
      size_t f = path.find(u']', i);
      if (f == StringView::npos) return nullptr;
      StringView in = path.substr(i + 1, f - i - 1);
      i = f + 1;
      // A quoted name in brackets is a member lookup, which lets a name contain a dot: ["a.b"].
      if (!in.empty() && (in[0] == u'"' || in[0] == u'\'') && in.size() >= 2 && in.back() == in[0]) {
        cur = cur->Get(in.substr(1, in.size() - 2));
        continue;
      }
      if (cur->kind_ != Kind::Array || in.empty()) return nullptr;
      size_t idx = 0;
      for (char16_t c : in) {
        if (c < u'0' || c > u'9') return nullptr;
        idx = idx * 10 + (c - u'0');
        // Stopping once the index exceeds the size keeps the multiplication from overflowing on
        // long digit runs. An index equal to the size passes here and gives nullptr below.
        if (idx > cur->Items.size()) return nullptr;
      }
      cur = idx < cur->Items.size() ? cur->Items[idx].get() : nullptr;
      continue;
    }
    size_t f = path.find_first_of(u".[", i);
    if (f == StringView::npos) f = path.size();
    cur = cur->Get(path.substr(i, f - i));
    i = f;
  }
  return cur;
}

String TJSONValue::ToJSON() const {
  String out;
  switch (kind_) {
    case Kind::String: EcrireChaine(out, text_); break;
    case Kind::Array:
      out.push_back(u'[');
      for (size_t k = 0; k < Items.size(); ++k) {
        if (k) out.push_back(u',');
        // An empty pointer in the tree is written as null, which keeps the output well formed.
        out += Items[k] ? Items[k]->ToJSON() : String(u"null");
      }
      out.push_back(u']');
      break;
    case Kind::Object:
      out.push_back(u'{');
      for (size_t k = 0; k < Pairs.size(); ++k) {
        if (k) out.push_back(u',');
        EcrireChaine(out, Pairs[k].first);
        out.push_back(u':');
        out += Pairs[k].second ? Pairs[k].second->ToJSON() : String(u"null");
      }
      out.push_back(u'}');
      break;
    case Kind::Null: out += u"null"; break;
    case Kind::True: out += u"true"; break;
    case Kind::False: out += u"false"; break;
    case Kind::Number: out += text_; break;
  }
  return out;
}

}  // namespace rtl
