/*
 * Turns a filter text into a tree of nodes once, then walks that tree for each record tested.
 * Parsing is recursive descent with one method per precedence level (OR, AND, NOT, comparison,
 * operand), all moving one shared cursor over the text. Names are bound to dataset fields during
 * parsing, so evaluation reads through stored field pointers and looks nothing up. The evaluator
 * takes operand values, brings a literal to the field's kind, compares, and combines the results
 * with short-circuiting.
 */
#include "platform/db/FilterExpression.h"

#include "platform/rtl/Format.h"

namespace db {

// op decides which other members count: cmp for Cmp, field for Field, literal for Literal, kids
// for the rest.
struct TFilterExpression::Node {
  enum class Op { Or, And, Not, Cmp, IsNull, IsNotNull, Field, Literal, In };
  enum class Cmp { Eq, Ne, Lt, Gt, Le, Ge, Like };
  Op op;
  Cmp cmp = Cmp::Eq;
  // Borrowed from the dataset, so the field must outlive the tree.
  const TField* field = nullptr;
  // Starts as null, and the NULL keyword relies on that: the parser sets just op for it.
  TValue literal;
  // Two for Cmp, two or more for Or and And, one for Not and the null tests. In keeps the tested
  // operand first and the candidates after it.
  std::vector<std::unique_ptr<Node>> kids;
};

namespace {

using Node = TFilterExpression::Node;

class Parser {
 public:
  Parser(const TDataSet& ds, rtl::StringView text) : ds_(ds), s_(text) {}

  std::unique_ptr<Node> Parse() {
    auto n = ParseOr();
    SkipBlanks();
    // Text left over after a complete condition is an error, so "a = 1 b" is refused rather than
    // cut after the 1.
    if (i_ != s_.size()) Fail();
    return n;
  }

 private:
  // Nesting deeper than any real filter is refused before it can exhaust the stack.
  static constexpr int kMaxDepth = 200;
  // Counts open recursion levels for the lifetime of a call. ParseOr and ParseNot each hold one,
  // which covers both ways to recurse, parentheses and NOT. A pair of parentheses costs two
  // levels: 99 nested pairs reach 2 + 2 * 99 = 200 and pass, one more raises.
  struct Depth {
    Parser& p;
    explicit Depth(Parser& parser) : p(parser) {
      if (++p.depth_ > kMaxDepth) throw EDatabaseError(u"Expression de filtre trop imbriquée : " + rtl::String(p.s_.substr(0, 60)));
    }
    ~Depth() { --p.depth_; }
  };

  [[noreturn]] void Fail() const {
    throw EDatabaseError(u"Erreur de syntaxe dans l'expression de filtre : " + rtl::String(s_));
  }

  void SkipBlanks() {
    while (i_ < s_.size() && (s_[i_] == u' ' || s_[i_] == u'\t' || s_[i_] == u'\r' || s_[i_] == u'\n')) ++i_;
  }

  // Decides where a bare name ends and whether a keyword stands alone. Code units from 0xC0 up
  // count, so accented letters need no brackets.
  static bool IsWordChar(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' ||
           c == u'.' || c == u'#' || c == u'$' || c >= 0xC0;
  }

  // Consumes the word, or leaves the cursor at the word's start after skipping blanks, so callers
  // can try alternatives in turn.
  bool Keyword(rtl::StringView kw) {
    SkipBlanks();
    if (i_ + kw.size() > s_.size()) return false;
    if (!rtl::SameText(s_.substr(i_, kw.size()), kw)) return false;
    // The next character must not continue a word: "ORDRE" begins with OR, but the D that follows
    // keeps it a name.
    if (i_ + kw.size() < s_.size() && IsWordChar(s_[i_ + kw.size()])) return false;
    i_ += kw.size();
    return true;
  }

  bool Symbol(rtl::StringView sym) {
    SkipBlanks();
    if (s_.substr(i_, sym.size()) != sym) return false;
    i_ += sym.size();
    return true;
  }

  std::unique_ptr<Node> Binary(Node::Op op, std::unique_ptr<Node> a, std::unique_ptr<Node> b) {
    auto n = std::make_unique<Node>();
    n->op = op;
    n->kids.push_back(std::move(a));
    n->kids.push_back(std::move(b));
    return n;
  }

  // A chain of OR (or AND) is one node with every operand, so that long
  // lists neither nest the tree nor deepen the evaluation.
  std::unique_ptr<Node> ParseOr() {
    Depth guard(*this);
    auto first = ParseAnd();
    // A single operand is returned unwrapped, so "a = 1" gives a bare Cmp node with no Or or And
    // above it.
    if (!Keyword(u"OR")) return first;
    auto n = std::make_unique<Node>();
    n->op = Node::Op::Or;
    n->kids.push_back(std::move(first));
    do {
      n->kids.push_back(ParseAnd());
    } while (Keyword(u"OR"));
    return n;
  }

  std::unique_ptr<Node> ParseAnd() {
    auto first = ParseNot();
    if (!Keyword(u"AND")) return first;
    auto n = std::make_unique<Node>();
    n->op = Node::Op::And;
    n->kids.push_back(std::move(first));
    do {
      n->kids.push_back(ParseNot());
    } while (Keyword(u"AND"));
    return n;
  }

  std::unique_ptr<Node> ParseNot() {
    Depth guard(*this);
    if (Keyword(u"NOT")) {
      auto n = std::make_unique<Node>();
      n->op = Node::Op::Not;
      // Recursing here lets NOT repeat and binds it tighter than AND: "NOT a = 1 AND b = 2"
      // negates just the first comparison.
      n->kids.push_back(ParseNot());
      return n;
    }
    return ParseComparison();
  }

  std::unique_ptr<Node> ParseComparison() {
    auto left = ParseOperand();
    // A field or a literal is not a condition yet and must be followed by an operator below.
    if (left->op == Node::Op::Or || left->op == Node::Op::And || left->op == Node::Op::Not ||
        left->op == Node::Op::Cmp || left->op == Node::Op::IsNull || left->op == Node::Op::IsNotNull ||
        left->op == Node::Op::In)
      return left;  // a parenthesised condition
    if (Keyword(u"IS")) {
      bool neg = Keyword(u"NOT");
      if (!Keyword(u"NULL")) Fail();
      auto n = std::make_unique<Node>();
      n->op = neg ? Node::Op::IsNotNull : Node::Op::IsNull;
      n->kids.push_back(std::move(left));
      return n;
    }
    if (Keyword(u"IN")) {
      if (!Symbol(u"(")) Fail();
      auto n = std::make_unique<Node>();
      n->op = Node::Op::In;
      n->kids.push_back(std::move(left));
      // At least one entry is required: on "IN ()" ParseOperand meets the closing parenthesis and
      // fails.
      do {
        n->kids.push_back(ParseOperand());
      } while (Symbol(u","));
      if (!Symbol(u")")) Fail();
      return n;
    }
    Node::Cmp cmp;
    // Two-character operators come first. If "<" were tried earlier, "<=" would be split and its
    // "=" left for ParseOperand to reject.
    if (Symbol(u"<>")) cmp = Node::Cmp::Ne;
    else if (Symbol(u"<=")) cmp = Node::Cmp::Le;
    else if (Symbol(u">=")) cmp = Node::Cmp::Ge;
    else if (Symbol(u"=")) cmp = Node::Cmp::Eq;
    else if (Symbol(u"<")) cmp = Node::Cmp::Lt;
    else if (Symbol(u">")) cmp = Node::Cmp::Gt;
    else if (Keyword(u"LIKE")) cmp = Node::Cmp::Like;
    else Fail();
    auto right = ParseOperand();
    // "= NULL" and "<> NULL" read as the null tests.
    if (right->op == Node::Op::Literal && right->literal.IsNull() && (cmp == Node::Cmp::Eq || cmp == Node::Cmp::Ne)) {
      auto n = std::make_unique<Node>();
      n->op = cmp == Node::Cmp::Eq ? Node::Op::IsNull : Node::Op::IsNotNull;
      n->kids.push_back(std::move(left));
      return n;
    }
    auto n = Binary(Node::Op::Cmp, std::move(left), std::move(right));
    n->cmp = cmp;
    return n;
  }

  // The first character picks the form. Parentheses restart at ParseOr, so any full condition can
  // stand inside them; a digit or a sign means a number, so a bare name cannot begin with a digit.
  std::unique_ptr<Node> ParseOperand() {
    SkipBlanks();
    if (i_ >= s_.size()) Fail();
    char16_t c = s_[i_];
    if (c == u'(') {
      ++i_;
      auto n = ParseOr();
      if (!Symbol(u")")) Fail();
      return n;
    }
    auto n = std::make_unique<Node>();
    if (c == u'\'') {
      ++i_;
      rtl::String text;
      for (;;) {
        if (i_ >= s_.size()) Fail();
        if (s_[i_] == u'\'') {
          // A doubled quote stands for one quote, so 'l''eau' gives l'eau; a single one ends the
          // text.
          if (i_ + 1 < s_.size() && s_[i_ + 1] == u'\'') {
            text.push_back(u'\'');
            i_ += 2;
            continue;
          }
          ++i_;
          break;
        }
        text.push_back(s_[i_++]);
      }
      n->op = Node::Op::Literal;
      n->literal.SetText(text);
      return n;
    }
    if ((c >= u'0' && c <= u'9') || c == u'-' || c == u'+') {
      // The run takes an optional sign, digits and dots, but no exponent. The conversions below
      // decide whether it is a number, so a lone "-" ends as a syntax error.
      size_t start = i_;
      ++i_;
      while (i_ < s_.size() && ((s_[i_] >= u'0' && s_[i_] <= u'9') || s_[i_] == u'.')) ++i_;
      rtl::String num(s_.substr(start, i_ - start));
      int64_t iv;
      if (rtl::TryStrToInt64(num, iv)) {
        n->literal.SetLargeInt(iv);
      } else {
        double d;
        rtl::FormatSettings fs = rtl::DefaultFormatSettings();
        // Decimals in a filter are written with a dot, whatever the default settings use.
        fs.DecimalSeparator = u'.';
        if (!rtl::TryStrToFloat(num, d, fs)) Fail();
        n->literal.SetFloat(d);
      }
      n->op = Node::Op::Literal;
      return n;
    }
    rtl::String name;
    if (c == u'[' || c == u'"') {
      // Delimited names may hold blanks or be a reserved word: [NULL] is a field name, since the
      // literal words are checked in the bare branch alone. The name ends at the first closing
      // mark, which has no escape.
      char16_t close = c == u'[' ? u']' : u'"';
      size_t end = s_.find(close, i_ + 1);
      if (end == rtl::StringView::npos) Fail();
      name = rtl::String(s_.substr(i_ + 1, end - i_ - 1));
      i_ = end + 1;
    } else {
      size_t start = i_;
      while (i_ < s_.size() && IsWordChar(s_[i_])) ++i_;
      if (i_ == start) Fail();
      name = rtl::String(s_.substr(start, i_ - start));
      if (rtl::SameText(name, u"NULL")) {
        n->op = Node::Op::Literal;
        return n;
      }
      if (rtl::SameText(name, u"TRUE") || rtl::SameText(name, u"FALSE")) {
        // A field that bears this name wins over the boolean literal.
        if (!ds_.FindField(name)) {
          n->op = Node::Op::Literal;
          n->literal.SetBoolean(rtl::SameText(name, u"TRUE"));
          return n;
        }
      }
    }
    const TField* f = ds_.FindField(name);
    if (!f) throw EDatabaseError(u"Champ '" + name + u"' non trouvé");
    n->op = Node::Op::Field;
    n->field = f;
    return n;
  }

  const TDataSet& ds_;
  rtl::StringView s_;
  size_t i_ = 0;
  int depth_ = 0;
};

// SQL-style LIKE with % and _ (and * and ? as the filter wildcards).
bool Like(rtl::StringView text, rtl::StringView pat, bool ci) {
  // star is the last % or * met, and mark is the text position up to which it has matched so far.
  // One retry point is enough, because a later star makes the earlier ones irrelevant.
  size_t t = 0, p = 0, star = rtl::StringView::npos, mark = 0;
  auto eq = [ci](char16_t a, char16_t b) {
    if (a == b) return true;
    if (!ci) return false;
    return rtl::AnsiSameText(rtl::StringView(&a, 1), rtl::StringView(&b, 1));
  };
  while (t < text.size()) {
    // Wildcards are kept out of the literal match, so a % in the text cannot use up a % in the
    // pattern as an ordinary character.
    if (p < pat.size() && (pat[p] == u'_' || pat[p] == u'?' || (pat[p] != u'%' && pat[p] != u'*' && eq(pat[p], text[t])))) {
      ++t;
      ++p;
    } else if (p < pat.size() && (pat[p] == u'%' || pat[p] == u'*')) {
      star = p++;
      mark = t;
    } else if (star != rtl::StringView::npos) {
      // Lets the star take one more character and retries. With text abcbd and pattern a%bd, b
      // matches at 1, c fails against d at 2, mark moves to 2 and then 3, and bd matches from
      // there.
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pat.size() && (pat[p] == u'%' || pat[p] == u'*')) ++p;
  // Stars left at the end match nothing, so an empty text passes "%" but fails "_".
  return p == pat.size();
}

struct Evaluator {
  TFilterOptions options;

  // A parenthesised condition on the right of a comparison, or in an IN list, becomes a Boolean
  // value.
  void Value(const Node& n, TValue& out) const {
    if (n.op == Node::Op::Field)
      n.field->ReadValue(out);
    else if (n.op == Node::Op::Literal)
      out = n.literal;
    else
      out.SetBoolean(Test(n));
  }

  // A literal compared with a field takes the field's type when it can.
  static void Align(const Node& fieldSide, const Node& litSide, TValue& lit) {
    if (fieldSide.op != Node::Op::Field || litSide.op != Node::Op::Literal || lit.IsNull()) return;
    if (fieldSide.field->StorageKind() == lit.kind()) return;
    // If the field refuses the conversion, the literal keeps its own kind and Compare goes on with
    // the mixed pair.
    try {
      TValue c;
      fieldSide.field->Coerce(lit, c);
      lit = std::move(c);
    } catch (const rtl::Exception&) {
    }
  }

  bool Compare(Node::Cmp cmp, const Node& left, const Node& right) const {
    TValue a, b;
    Value(left, a);
    Value(right, b);
    // At most one of these two calls acts, since each needs a field on one side and a literal on
    // the other. They change the local copies, not the tree.
    Align(left, right, b);
    Align(right, left, a);
    // A null operand makes every comparison false, Ne included. There is no third truth value, so
    // NOT (a = 1) is true on a record where a is null.
    if (a.IsNull() || b.IsNull()) return false;
    const bool ci = options.Contains(foCaseInsensitive);
    if (cmp == Node::Cmp::Like) {
      rtl::String ta = a.IsText() ? a.RawText() : rtl::FloatToStr(a.ToDouble());
      rtl::String tb = b.IsText() ? b.RawText() : rtl::FloatToStr(b.ToDouble());
      return Like(ta, tb, ci);
    }
    // A literal ending in * compares by prefix. For Dupont = 'Dup*' the prefix is Dup, the first
    // three characters are equal, so Eq gives true and Ne false. A field value that ends in * gets
    // no such treatment.
    if (a.IsText() && b.IsText() && !options.Contains(foNoPartialCompare) && right.op == Node::Op::Literal &&
        !b.RawText().empty() && b.RawText().back() == u'*' && (cmp == Node::Cmp::Eq || cmp == Node::Cmp::Ne)) {
      rtl::StringView prefix(b.RawText().data(), b.RawText().size() - 1);
      rtl::StringView head(a.RawText());
      bool match = head.size() >= prefix.size() && CompareStrings(head.substr(0, prefix.size()), prefix, ci) == 0;
      return cmp == Node::Cmp::Eq ? match : !match;
    }
    int r;
    if (a.IsText() != b.IsText()) {
      // Text against number: compare the number's text.
      rtl::String ta = a.IsText() ? a.RawText() : rtl::FloatToStr(a.ToDouble());
      rtl::String tb = b.IsText() ? b.RawText() : rtl::FloatToStr(b.ToDouble());
      r = CompareStrings(ta, tb, ci);
    } else {
      r = CompareValues(a, b, ci);
    }
    switch (cmp) {
      case Node::Cmp::Eq: return r == 0;
      case Node::Cmp::Ne: return r != 0;
      case Node::Cmp::Lt: return r < 0;
      case Node::Cmp::Gt: return r > 0;
      case Node::Cmp::Le: return r <= 0;
      case Node::Cmp::Ge: return r >= 0;
      default: return false;
    }
  }

  bool Test(const Node& n) const {
    switch (n.op) {
      case Node::Op::Or:
        for (const auto& k : n.kids)
          if (Test(*k)) return true;
        return false;
      case Node::Op::And:
        for (const auto& k : n.kids)
          if (!Test(*k)) return false;
        return true;
      case Node::Op::Not: return !Test(*n.kids[0]);
      case Node::Op::Cmp: return Compare(n.cmp, *n.kids[0], *n.kids[1]);
      case Node::Op::IsNull:
      case Node::Op::IsNotNull: {
        TValue v;
        Value(*n.kids[0], v);
        return v.IsNull() == (n.op == Node::Op::IsNull);
      }
      case Node::Op::In: {
        // Going through Compare gives list entries the same null, conversion and trailing * rules
        // as "=". A NULL entry therefore matches nothing.
        for (size_t k = 1; k < n.kids.size(); ++k)
          if (Compare(Node::Cmp::Eq, *n.kids[0], *n.kids[k])) return true;
        return false;
      }
      case Node::Op::Field: {
        TValue v;
        n.field->ReadValue(v);
        return !v.IsNull() && (v.kind() == TValue::Kind::Boolean ? v.RawBoolean() : v.ToDouble() != 0);
      }
      case Node::Op::Literal:
        return !n.literal.IsNull() && n.literal.ToDouble() != 0;
    }
    return false;
  }
};

}  // namespace

// The parser is a temporary and literals are copied into the nodes, so the text need not outlive
// this call. The options play no part in parsing.
TFilterExpression::TFilterExpression(const TDataSet& ds, rtl::StringView text, TFilterOptions options)
    : options_(options) {
  root_ = Parser(ds, text).Parse();
}

// Defined here because destroying the unique_ptr needs the complete Node type.
TFilterExpression::~TFilterExpression() = default;

bool TFilterExpression::Evaluate() const { return Evaluator{options_}.Test(*root_); }

}  // namespace db
