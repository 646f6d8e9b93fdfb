// The network library's MIME base64 coder: standard alphabet, "=" padding,
// no line breaks on output. The decoder is strict: a text that is not whole
// base64 is refused rather than read in part.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"

namespace http {

class EDecodageBase64 : public rtl::Exception {
  using rtl::Exception::Exception;
};

std::string EncoderBase64(const uint8_t* octets, size_t taille);
inline std::string EncoderBase64(const std::vector<uint8_t>& octets) {
  return EncoderBase64(octets.data(), octets.size());
}
inline std::string EncoderBase64(const std::string& octets) {
  return EncoderBase64(reinterpret_cast<const uint8_t*>(octets.data()), octets.size());
}

// Line breaks (CR, LF) between groups are skipped, as in mail bodies; any
// other character outside the alphabet, a group cut short or padding
// before the end raises EDecodageBase64.
std::vector<uint8_t> DecoderBase64(std::string_view texte);
std::vector<uint8_t> DecoderBase64(rtl::StringView texte);

}  // namespace http
