// ZIP archives with the traditional PKWARE encryption: the archive class
// carries the password, and the stored and deflate handlers of every archive
// of the process encrypt or decrypt when the archive is one of these.
// The scheme is weak by design (known-plaintext attacks); it is kept for
// exchanges with existing archives, not for secrecy.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/zip/ZipFile.h"

class EZipPasswordException : public zip::EZipException { using EZipException::EZipException; };
class EZipNoPassword : public EZipPasswordException {
 public:
  EZipNoPassword() : EZipPasswordException(u"no password") {}
};
class EZipInvalidPassword : public EZipPasswordException {
 public:
  EZipInvalidPassword() : EZipPasswordException(u"invalid password") {}
};
class EZipInvalidOperation : public zip::EZipException {
 public:
  EZipInvalidOperation() : EZipException(u"Invalid Stream operation!") {}
};

// The three keys of the traditional encryption.
class TCryptor {
 public:
  void InitKeys(const String& APassword);  // password bytes in the ANSI code page
  void DecryptByte(uint8_t& Value);
  void EncryptByte(uint8_t& Value);

 private:
  void UpdateKeys(uint8_t c);
  uint8_t StreamByte() const;
  uint32_t FKey = 0, FKey1 = 0, FKey2 = 0;
};

class TCryptStream : public zip::TStream {
 public:
  // An empty password raises EZipNoPassword.
  TCryptStream(zip::TStream& AStream, const zip::TZipHeader& AZipHeader, const String& APassword);
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  // Only offset 0 from the current position: the underlying stream's position.
  int64_t Seek(int64_t offset, zip::TSeekOrigin origin) override;

 protected:
  std::unique_ptr<TCryptor> FCryptor;
  String FPassword;
  zip::TStream& FStream;
  int64_t FStreamStartPos;
  int64_t FStreamSize;
  zip::TZipHeader FZipHeader;
};

class TDecryptStream : public TCryptStream {
 public:
  // Reads and checks the 12-byte encryption header (EZipInvalidPassword).
  TDecryptStream(zip::TStream& AStream, const zip::TZipHeader& AZipHeader, const String& APassword);
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, zip::TSeekOrigin origin) override;
  int64_t Size() override { return FMaxRead - FStreamStartPos - 12; }

 private:
  void Restart();
  int64_t FMaxRead;  // absolute end of the entry's data
  int64_t FPos = 0;  // position in the decrypted data
};

class TEncryptStream : public TCryptStream {
 public:
  // Writes the encryption header: 11 random bytes and the CRC's high byte, encrypted.
  TEncryptStream(zip::TStream& AStream, const zip::TZipHeader& AZipHeader, const String& APassword);
  int64_t Write(const void* buffer, int64_t count) override;
};

// Collects an entry's data; on destruction writes it encrypted into the target.
class TEncryptedStream : public zip::TMemoryStream {
 public:
  TEncryptedStream(zip::TStream& ATarget, zip::TZipHeader& AZipHeader, const String& APassword);
  ~TEncryptedStream() override;
  TEncryptedStream(const TEncryptedStream&) = delete;
  TEncryptedStream& operator=(const TEncryptedStream&) = delete;
  zip::TStream& Target() { return FTarget; }

 private:
  String FPassword;
  zip::TStream& FTarget;
  zip::TZipHeader& FZipHeader;
};

class TExtZCompressionStream : public zip::TZCompressionStream {
 public:
  using TZCompressionStream::TZCompressionStream;
  int64_t Size() override { return -1; }
};

class TProxySubrangeStream : public zip::TStreamWindow {
 public:
  using TStreamWindow::TStreamWindow;
};

class TEncryptedZipFile : public zip::TZipFile {
 public:
  explicit TEncryptedZipFile(const String& APassword);
  const String& Password() const { return FPassword; }
  void SetPassword(const String& p) { FPassword = p; }
  static bool HasPassword(const zip::TZipFile& ZipFile);
  // The comment's raw bytes decoded by their byte-order mark, as ANSI without one.
  String ObtenirCommentaire() const;
  // An unreadable file goes through a copy in the user's temporary folder.
  void Add(const String& FileName, const String& ArchiveFileName,
           zip::TZipCompression Compression = zip::TZipCompression::zcDeflate);
  using TZipFile::Add;

 private:
  String FPassword;
};

// Installs the handlers for every archive of the process (idempotent).
void uEncryptedZipFile_Initialiser();
