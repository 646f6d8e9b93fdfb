/*
 * Plugs stored and deflate handlers into the ZIP class, once per process, that encrypt or decrypt
 * entries when the archive is a TEncryptedZipFile. When writing, the handler hands out a memory
 * stream that gathers the whole entry; its destructor computes the CRC, then sends the data
 * through deflate, if chosen, and a TEncryptStream into the archive. When reading, a
 * TDecryptStream checks the 12-byte header and then feeds the inflater or the caller. Both
 * directions share a cryptor whose keys depend on the plain bytes already seen, so bytes must pass
 * in order, and moving backwards means starting again from the header.
 */
#include "base/uEncryptedZipFile.h"

#include <sys/random.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

using zip::TSeekOrigin;
using zip::TStream;
using zip::TZipCompression;
using zip::TZipFile;
using zip::TZipHeader;

namespace {

const uint32_t* CrcTable() {
  // The key update needs the ordinary CRC-32 byte table, so zlib's own is borrowed instead of
  // building a second one.
  static const uint32_t* table = reinterpret_cast<const uint32_t*>(get_crc_table());
  return table;
}

// Fills all n bytes: getrandom may return fewer than asked or be interrupted by a signal, so the
// loop resumes where it stopped. Other errors raise.
void RandomBytes(uint8_t* p, size_t n) {
  while (n > 0) {
    ssize_t got = getrandom(p, n, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      rtl::RaiseLastOSError();
    }
    p += got;
    n -= static_cast<size_t>(got);
  }
}

// Null for an archive that is not a TEncryptedZipFile, so callers test the result, or call
// HasPassword first, before using it.
const TEncryptedZipFile* Encrypted(const TZipFile& zip) { return dynamic_cast<const TEncryptedZipFile*>(&zip); }

}  // namespace

// ---------------------------------------------------------------- cryptor

void TCryptor::InitKeys(const String& APassword) {
  // These start values are fixed by the encryption scheme; changing them would make existing
  // archives unreadable. Setting them again also rewinds the cryptor, which Restart relies on.
  FKey = 0x12345678;
  FKey1 = 0x23456789;
  FKey2 = 0x34567890;
  for (char c : rtl::ToAnsi(APassword)) UpdateKeys(static_cast<uint8_t>(c));
}

void TCryptor::UpdateKeys(uint8_t c) {
  const uint32_t* t = CrcTable();
  // The order matters: FKey1 takes the low byte of the new FKey, and FKey2 the high byte of the
  // new FKey1. The 32-bit wrap-around is part of the algorithm.
  FKey = t[(FKey ^ c) & 0xFF] ^ (FKey >> 8);
  FKey1 = (FKey1 + (FKey & 0xFF)) * 134775813u + 1;
  FKey2 = t[(FKey2 ^ (FKey1 >> 24)) & 0xFF] ^ (FKey2 >> 8);
}

uint8_t TCryptor::StreamByte() const {
  // Only the low 16 bits count. With FKey2 = 0x34567890, temp is 0x7892, and 0x7892 * 0x7893
  // shifted right by 8 gives the byte 0xAB. The cast to 32 bits unsigned avoids overflow of a
  // signed int product.
  uint16_t temp = static_cast<uint16_t>(FKey2 | 2);
  return static_cast<uint8_t>((static_cast<uint32_t>(temp) * (temp ^ 1)) >> 8);
}

void TCryptor::DecryptByte(uint8_t& Value) {
  // The keys advance on the plain byte in both directions, so here the XOR comes before the
  // update, while EncryptByte updates before it overwrites Value.
  Value ^= StreamByte();
  UpdateKeys(Value);
}

void TCryptor::EncryptByte(uint8_t& Value) {
  uint8_t k = StreamByte();
  UpdateKeys(Value);
  Value ^= k;
}

// ---------------------------------------------------------------- streams

TCryptStream::TCryptStream(TStream& AStream, const TZipHeader& AZipHeader, const String& APassword)
    : FCryptor(std::make_unique<TCryptor>()),
      FPassword(APassword),
      FStream(AStream),
      FStreamStartPos(AStream.Position()),
      FStreamSize(AZipHeader.CompressedSize),
      FZipHeader(AZipHeader) {
  if (APassword.empty()) throw EZipNoPassword();
}

// The base refuses both directions and each derived stream overrides the one it supports, so
// reading from an encrypting stream or writing to a decrypting one raises.
int64_t TCryptStream::Read(void*, int64_t) { throw EZipInvalidOperation(); }
int64_t TCryptStream::Write(const void*, int64_t) { throw EZipInvalidOperation(); }

int64_t TCryptStream::Seek(int64_t offset, TSeekOrigin origin) {
  if (offset == 0 && origin == TSeekOrigin::soCurrent) return FStream.Position();
  throw EZipInvalidOperation();
}

TDecryptStream::TDecryptStream(TStream& AStream, const TZipHeader& AZipHeader, const String& APassword)
    : TCryptStream(AStream, AZipHeader, APassword), FMaxRead(FStreamStartPos + AZipHeader.CompressedSize) {
  // CompressedSize includes the 12-byte encryption header, so a smaller entry cannot hold one.
  // Exactly 12 means empty data.
  if (AZipHeader.CompressedSize < 12) throw EZipInvalidPassword();
  Restart();
}

// Returns to the first decrypted byte. The header must be decrypted again and not just skipped,
// because its 12 bytes bring the keys to the state the data expects.
void TDecryptStream::Restart() {
  FCryptor->InitKeys(FPassword);
  FStream.Seek(FStreamStartPos, TSeekOrigin::soBeginning);
  uint8_t header[12];
  FStream.ReadBuffer(header, 12);
  for (uint8_t& b : header) FCryptor->DecryptByte(b);
  // For a CRC of 0xA1B2C3D4 the last header byte must be 0xA1. One byte can match by chance, about
  // once in 256, so passing this test does not prove the password right.
  bool ok = header[11] == static_cast<uint8_t>(FZipHeader.CRC32 >> 24);
  // Writers that put the sizes after the data cannot know the CRC first and
  // check against the time instead, as the application note allows.
  if (!ok && (FZipHeader.Flag & 0x0008))
    ok = header[11] == static_cast<uint8_t>((FZipHeader.ModifiedDateTime >> 8) & 0xFF);
  if (!ok) throw EZipInvalidPassword();
  FPos = 0;
}

int64_t TDecryptStream::Read(void* buffer, int64_t count) {
  // The place in the archive is worked out from FPos and sought again at each read, so other users
  // of the shared stream may move it between calls. The count is cut at the entry's end.
  int64_t here = FStreamStartPos + 12 + FPos;
  count = std::min(count, FMaxRead - here);
  if (count <= 0) return 0;
  FStream.Seek(here, TSeekOrigin::soBeginning);
  int64_t n = FStream.Read(buffer, count);
  if (n <= 0) return 0;
  auto* p = static_cast<uint8_t*>(buffer);
  // Only the n bytes really read are decrypted, which keeps the keys in step with FPos after a
  // short read.
  for (int64_t i = 0; i < n; ++i) FCryptor->DecryptByte(p[i]);
  FPos += n;
  return n;
}

// Moves forward by decrypting and discarding; moving back restarts first. From 100 to 40, the keys
// are reset and 40 bytes are decrypted again. A target past the end stops at the end and a
// negative one at 0, so callers must use the returned position.
int64_t TDecryptStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t target = origin == TSeekOrigin::soBeginning ? offset
                   : origin == TSeekOrigin::soCurrent ? FPos + offset
                                                      : Size() + offset;
  if (target == FPos) return FPos;
  if (target < FPos) Restart();
  std::vector<char> skip(61440);
  while (FPos < target) {
    int64_t n = Read(skip.data(), std::min<int64_t>(static_cast<int64_t>(skip.size()), target - FPos));
    if (n <= 0) break;
  }
  return FPos;
}

TEncryptStream::TEncryptStream(TStream& AStream, const TZipHeader& AZipHeader, const String& APassword)
    : TCryptStream(AStream, AZipHeader, APassword) {
  FCryptor->InitKeys(FPassword);
  uint8_t header[12];
  RandomBytes(header, 11);
  // The CRC must already be final in AZipHeader. After the header, the same cryptor state carries
  // on into Write.
  header[11] = static_cast<uint8_t>(AZipHeader.CRC32 >> 24);
  for (uint8_t& b : header) FCryptor->EncryptByte(b);
  FStream.WriteBuffer(header, 12);
}

int64_t TEncryptStream::Write(const void* buffer, int64_t count) {
  const auto* src = static_cast<const uint8_t*>(buffer);
  // The caller's buffer is const and encryption works in place, so the data goes through a copy of
  // at most 64 KiB: 150000 bytes go as 65536, 65536 and 18928.
  std::vector<uint8_t> piece;
  int64_t done = 0;
  while (done < count) {
    int64_t n = std::min<int64_t>(65536, count - done);
    piece.assign(src + done, src + done + n);
    for (uint8_t& b : piece) FCryptor->EncryptByte(b);
    FStream.WriteBuffer(piece.data(), n);
    done += n;
  }
  return done;
}

// The target and header are held by reference and used in the destructor, so both must outlive
// this stream.
TEncryptedStream::TEncryptedStream(TStream& ATarget, TZipHeader& AZipHeader, const String& APassword)
    : FPassword(APassword), FTarget(ATarget), FZipHeader(AZipHeader) {}

// All the work waits until here because the encryption header, written first, needs the CRC of the
// complete data.
TEncryptedStream::~TEncryptedStream() {
  try {
    const std::string& d = Data();
    FZipHeader.Flag |= 0x0001;
    uLong crc = crc32(0, nullptr, 0);
    for (size_t at = 0; at < d.size(); at += 1 << 20) {
      size_t n = std::min<size_t>(1 << 20, d.size() - at);
      crc = crc32(crc, reinterpret_cast<const Bytef*>(d.data() + at), static_cast<uInt>(n));
    }
    // Must be set before enc is built, since its constructor writes the check byte from this
    // field.
    FZipHeader.CRC32 = static_cast<uint32_t>(crc);
    TEncryptStream enc(FTarget, FZipHeader, FPassword);
    std::unique_ptr<TStream> out;
    TStream* sink = &enc;
    // Data is deflated before it is encrypted, as encrypted bytes hardly compress.
    if (FZipHeader.CompressionMethod == static_cast<uint16_t>(TZipCompression::zcDeflate)) {
      out = std::make_unique<TExtZCompressionStream>(enc);
      sink = out.get();
    }
    for (size_t at = 0; at < d.size(); at += 1 << 20) {
      size_t n = std::min<size_t>(1 << 20, d.size() - at);
      sink->WriteBuffer(d.data() + at, static_cast<int64_t>(n));
    }
    // The compressor writes into enc, so it is finished while enc still exists.
    out.reset();
  } catch (...) {
    // The archive's size check reports a short entry; a destructor cannot throw.
  }
}

// ---------------------------------------------------------------- archive

TEncryptedZipFile::TEncryptedZipFile(const String& APassword) : FPassword(APassword) {
  uEncryptedZipFile_Initialiser();
}

bool TEncryptedZipFile::HasPassword(const TZipFile& ZipFile) {
  const TEncryptedZipFile* e = Encrypted(ZipFile);
  return e && !e->FPassword.empty();
}

String TEncryptedZipFile::ObtenirCommentaire() const {
  const std::string& c = Comment;
  if (c.size() >= 3 && c.compare(0, 3, "\xEF\xBB\xBF") == 0) return rtl::FromUtf8(c.substr(3));
  if (c.size() >= 2 && (c.compare(0, 2, "\xFF\xFE") == 0 || c.compare(0, 2, "\xFE\xFF") == 0)) {
    bool le = c[0] == '\xFF';
    String r;
    // Bytes are taken in pairs and an odd last byte is dropped. FF FE 41 00 and FE FF 00 41 both
    // give "A".
    for (size_t i = 2; i + 1 < c.size(); i += 2) {
      auto a = static_cast<unsigned char>(c[i]), b = static_cast<unsigned char>(c[i + 1]);
      r.push_back(static_cast<char16_t>(le ? (a | (b << 8)) : ((a << 8) | b)));
    }
    return r;
  }
  return rtl::FromAnsi(c);
}

void TEncryptedZipFile::Add(const String& FileName, const String& ArchiveFileName, TZipCompression Compression) {
  // No file is locked against readers here; a file we cannot read could not
  // be copied either, so it fails with the copy's message.
  std::unique_ptr<zip::TFileStream> probe;
  try {
    probe = std::make_unique<zip::TFileStream>(FileName, zip::TFileStream::fmOpenRead);
  } catch (const rtl::EStreamError&) {
    throw rtl::Exception(u"Impossible de copier le fichier, compression impossible");
  }
  probe.reset();
  TZipFile::Add(FileName, ArchiveFileName, Compression);
}

// ---------------------------------------------------------------- handlers

namespace {

std::unique_ptr<TStream> Compress(TZipCompression method, TStream& target, TZipFile& zip, TZipHeader& item) {
  // Covers both methods: TEncryptedStream picks deflate or stored from the entry header when it is
  // destroyed, not from the method argument.
  if (TEncryptedZipFile::HasPassword(zip))
    return std::make_unique<TEncryptedStream>(target, item, Encrypted(zip)->Password());
  if (method == TZipCompression::zcStored) return std::make_unique<TProxySubrangeStream>(target, -1, 0);
  return std::make_unique<TExtZCompressionStream>(target);
}

std::unique_ptr<TStream> Decompress(TZipCompression method, TStream& source, TZipFile& zip, const TZipHeader& item) {
  const TEncryptedZipFile* e = Encrypted(zip);
  // The entry's own flag decides, not the password, so plain entries of an encrypted archive still
  // open. An encrypted entry with an empty password raises EZipNoPassword in the TCryptStream
  // constructor.
  bool crypted = e && (item.Flag & 0x0001);
  if (method == TZipCompression::zcDeflate && TZipFile::OnCreateDecompressStream) {
    std::unique_ptr<TStream> fourni = TZipFile::OnCreateDecompressStream(source, zip, item, (item.Flag & 0x0001) != 0);
    // The hook has first say on deflated entries and may return null to decline, in which case the
    // built-in path below goes on.
    if (fourni) return std::make_unique<zip::TZDecompressionStream>(std::move(fourni));
  }
  if (crypted) {
    auto d = std::make_unique<TDecryptStream>(source, item, e->Password());
    if (method == TZipCompression::zcStored) return d;
    return std::make_unique<zip::TZDecompressionStream>(std::move(d));
  }
  if (item.Flag & 0x0001) throw EZipNoPassword();
  // The window confines raw reads to this entry's CompressedSize bytes from the current position.
  auto window = std::make_unique<TProxySubrangeStream>(source, source.Position(), item.CompressedSize);
  if (method == TZipCompression::zcStored) return window;
  return std::make_unique<zip::TZDecompressionStream>(std::move(window));
}

}  // namespace

void uEncryptedZipFile_Initialiser() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (TZipCompression m : {TZipCompression::zcStored, TZipCompression::zcDeflate}) {
      // The method is captured by value because the handlers outlive the loop variable.
      TZipFile::RegisterCompressionHandler(
          m, [m](TStream& t, TZipFile& z, TZipHeader& h) { return Compress(m, t, z, h); },
          [m](TStream& s, TZipFile& z, const TZipHeader& h) { return Decompress(m, s, z, h); });
    }
  });
}
