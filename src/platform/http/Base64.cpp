/*
 * Encodes bytes as base64 and decodes base64 back, working in groups of three bytes and four
 * characters. Both directions pack a group into one 24-bit integer and cut it up again. The
 * decoder stops with an exception at the first character that breaks the format.
 */
#include "platform/http/Base64.h"

namespace http {

namespace {

// The index is the six-bit value; Valeur is the inverse and must agree with this order.
const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Valeur(char32_t c) {
  if (c >= 'A' && c <= 'Z') return static_cast<int>(c - 'A');
  if (c >= 'a' && c <= 'z') return static_cast<int>(c - 'a') + 26;
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0') + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

[[noreturn]] void Refuser(size_t position) {
  throw EDecodageBase64(u"Texte base64 incorrect (position " + rtl::IntToStr(static_cast<int64_t>(position) + 1) +
                        u")");
}

template <class Texte>
std::vector<uint8_t> Decoder(const Texte& texte) {
  std::vector<uint8_t> out;
  out.reserve(texte.size() / 4 * 3);
  int groupe[4];
  int n = 0;         // characters of the group so far
  int bourrage = 0;  // "=" seen in the group
  bool fini = false;  // a padded group ended the text
  for (size_t i = 0; i < texte.size(); ++i) {
    // Widened so one test serves both text types; a code unit outside ASCII falls in none of
    // Valeur's ranges and gets -1.
    char32_t c = static_cast<char32_t>(texte[i]);
    if (c == '\r' || c == '\n') continue;
    if (fini) Refuser(i);
    if (c == '=') {
      // One byte needs two characters, so "=" can stand only in the third or fourth place.
      if (n < 2) Refuser(i);
      ++bourrage;
      groupe[n++] = 0;
    } else {
      int v = Valeur(c);
      if (v < 0 || bourrage > 0) Refuser(i);
      groupe[n++] = v;
    }
    if (n == 4) {
      // "TWFu" gives 19, 22, 5 and 46, which pack into the bytes 77, 97 and 110, "Man".
      uint32_t bits = (static_cast<uint32_t>(groupe[0]) << 18) | (static_cast<uint32_t>(groupe[1]) << 12) |
                      (static_cast<uint32_t>(groupe[2]) << 6) | static_cast<uint32_t>(groupe[3]);
      out.push_back(static_cast<uint8_t>(bits >> 16));
      // Each "=" removes one byte: "TQ==" yields just 77.
      if (bourrage < 2) out.push_back(static_cast<uint8_t>(bits >> 8));
      if (bourrage < 1) out.push_back(static_cast<uint8_t>(bits));
      if (bourrage > 0) fini = true;
      n = 0;
      bourrage = 0;
    }
  }
  if (n != 0) Refuser(texte.size());
  return out;
}

}  // namespace

std::string EncoderBase64(const uint8_t* octets, size_t taille) {
  std::string out;
  // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((taille + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= taille; i += 3) {
    uint32_t bits = (uint32_t{octets[i]} << 16) | (uint32_t{octets[i + 1]} << 8) | octets[i + 2];
    out += alphabet[(bits >> 18) & 63];
    out += alphabet[(bits >> 12) & 63];
    out += alphabet[(bits >> 6) & 63];
    out += alphabet[bits & 63];
  }
  // One or two bytes remain. A lone 77 gives the values 19 and 16, hence "TQ=="; with two bytes
  // the third character carries data and one "=" follows.
  if (i < taille) {
    uint32_t bits = uint32_t{octets[i]} << 16;
    if (i + 1 < taille) bits |= uint32_t{octets[i + 1]} << 8;
    out += alphabet[(bits >> 18) & 63];
    out += alphabet[(bits >> 12) & 63];
    out += i + 1 < taille ? alphabet[(bits >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::vector<uint8_t> DecoderBase64(std::string_view texte) { return Decoder(texte); }
std::vector<uint8_t> DecoderBase64(rtl::StringView texte) { return Decoder(texte); }

}  // namespace http
