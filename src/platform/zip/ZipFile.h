// The class library's ZIP archive: streams, the container (local headers,
// central directory, end record) and the process-wide table of compression
// handlers that a unit may replace. Sizes are 32-bit (no ZIP64).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"

namespace zip {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  virtual ~TStream() = default;
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  // -1 when the stream cannot tell (compression streams).
  virtual int64_t Size();

  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  // Short reads and writes raise EReadError / EWriteError.
  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);
  // Copies count bytes from source (all that remains when count is 0).
  int64_t CopyFrom(TStream& source, int64_t count, int64_t chunk = 65536);
};

class TFileStream : public TStream {
 public:
  enum Mode { fmOpenRead, fmCreate };
  // fmCreate replaces an existing file; a symbolic link at the path is refused.
  TFileStream(const String& path, Mode mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;

 private:
  int fd_ = -1;
};

class TMemoryStream : public TStream {
 public:
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return static_cast<int64_t>(data_.size()); }
  std::string& Data() { return data_; }
  const std::string& Data() const { return data_; }

 private:
  std::string data_;
  int64_t pos_ = 0;
};

// A window of another stream (not owned); offset and size -1 mean the whole stream.
class TStreamWindow : public TStream {
 public:
  TStreamWindow(TStream& stream, int64_t offset, int64_t size);
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return size_; }

 protected:
  TStream& stream_;
  int64_t offset_;
  int64_t size_;
  int64_t pos_ = 0;
};

// Raw deflate (no zlib header, window bits -15) written into a target stream.
class TZCompressionStream : public TStream {
 public:
  explicit TZCompressionStream(TStream& target, int level = -1);
  ~TZCompressionStream() override;  // flushes the last block
  TZCompressionStream(const TZCompressionStream&) = delete;
  TZCompressionStream& operator=(const TZCompressionStream&) = delete;
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return -1; }
  void Finish();

 private:
  struct State;
  std::unique_ptr<State> z_;
  TStream& target_;
  int64_t written_ = 0;
  bool finished_ = false;
};

// Raw inflate reading from a source stream; owns the source when given one.
class TZDecompressionStream : public TStream {
 public:
  explicit TZDecompressionStream(TStream& source);
  explicit TZDecompressionStream(std::unique_ptr<TStream> source);
  ~TZDecompressionStream() override;
  TZDecompressionStream(const TZDecompressionStream&) = delete;
  TZDecompressionStream& operator=(const TZDecompressionStream&) = delete;
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return -1; }

 private:
  struct State;
  std::unique_ptr<State> z_;
  std::unique_ptr<TStream> owned_;
  TStream& source_;
  int64_t produced_ = 0;
  bool ended_ = false;
};

class EZipException : public rtl::Exception { using Exception::Exception; };

enum class TZipCompression : uint16_t { zcStored = 0, zcDeflate = 8 };
enum class TZipMode { zmClosed, zmRead, zmWrite };

// One entry, as its central directory record holds it. The name bytes are
// kept raw: how they decode depends on flag bit 11.
struct TZipHeader {
  uint16_t MadeByVersion = 20;
  uint16_t RequiredVersion = 20;
  uint16_t Flag = 0;
  uint16_t CompressionMethod = 0;
  uint32_t ModifiedDateTime = 0;  // DOS time in the low word, date in the high word
  uint32_t CRC32 = 0;
  uint32_t CompressedSize = 0;
  uint32_t UncompressedSize = 0;
  uint16_t DiskNumberStart = 0;
  uint16_t InternalAttributes = 0;
  uint32_t ExternalAttributes = 0;
  uint32_t LocalHeaderOffset = 0;
  std::string FileName;
  std::string ExtraField;
  std::string FileComment;
};

class TZipFile;
// A compression handler gives the stream the uncompressed data are written
// to (its destruction completes the entry in the target); it may update the
// header (flag bits, CRC).
using TCompressHandler = std::function<std::unique_ptr<TStream>(TStream& target, TZipFile& zip, TZipHeader& item)>;
// A decompression handler gives the stream the uncompressed data are read
// from; the source is positioned at the entry's data.
using TDecompressHandler =
    std::function<std::unique_ptr<TStream>(TStream& source, TZipFile& zip, const TZipHeader& item)>;

using TZipProgressEvent =
    std::function<void(TZipFile& sender, const String& fileName, const TZipHeader& header, int64_t position)>;

class TZipFile {
 public:
  TZipFile();
  virtual ~TZipFile();
  TZipFile(const TZipFile&) = delete;
  TZipFile& operator=(const TZipFile&) = delete;

  // A file whose end record and central directory read back.
  static bool IsValid(const String& path);
  // Replaces the handlers of one method for every archive of the process.
  static void RegisterCompressionHandler(TZipCompression method, TCompressHandler compress,
                                         TDecompressHandler decompress);
  // The built-in handlers (plain stored window, raw deflate), for handlers that fall back on them.
  static std::unique_ptr<TStream> DefaultCompress(TZipCompression method, TStream& target);
  static std::unique_ptr<TStream> DefaultDecompress(TZipCompression method, TStream& source, const TZipHeader& item);
  // When set, gives the stream a deflated entry is inflated from (the
  // archive's stream positioned at the entry's data, whether it is encrypted).
  static inline std::function<std::unique_ptr<TStream>(TStream& source, TZipFile& zip, const TZipHeader& item,
                                                       bool encrypted)>
      OnCreateDecompressStream;

  void Open(const String& path, TZipMode mode);
  void Close();
  TZipMode Mode() const { return mode_; }

  int FileCount() const { return static_cast<int>(entries_.size()); }
  const TZipHeader& FileInfo(int index) const;
  // Name decoded as UTF-8 when flag bit 11 is set, else as the ANSI code page.
  String FileName(int index) const;
  std::vector<String> FileNames() const;
  int IndexOf(const String& name) const;

  // Names are written UTF-8 with flag bit 11 when set, ANSI without it otherwise.
  bool UTF8Support = true;
  std::string Comment;  // raw bytes of the archive comment
  TZipProgressEvent OnProgress;

  void Add(const String& fileName, const String& archiveFileName,
           TZipCompression compression = TZipCompression::zcDeflate);
  void Add(TStream& data, const String& archiveFileName, TZipCompression compression = TZipCompression::zcDeflate,
           uint32_t dosDateTime = 0);

  // The whole entry, its CRC-32 and size checked.
  std::string Read(int index);
  // A stream over the entry's uncompressed data (valid while the archive is open).
  std::unique_ptr<TStream> ReadStream(int index);
  // Writes the entry below path (with its folders when createSubDirs, else
  // its last name part); a name that would leave path (absolute, drive,
  // "..") or a symbolic-link entry is refused.
  void Extract(int index, const String& path, bool createSubDirs = true);

 private:
  void ReadCentralDirectory();
  void WriteCentralDirectory();
  std::string EncodeName(const String& name) const;
  uint32_t CopyChecked(int index, TStream& out);

  TZipMode mode_ = TZipMode::zmClosed;
  std::unique_ptr<TFileStream> stream_;
  std::vector<TZipHeader> entries_;
};

// "dir/sub/name" -> components, "/" and "\" both separators; empty when the
// name is unsafe to place below a folder (absolute, drive letter, "..").
std::vector<String> SafeEntryPath(const String& name);
// DOS date and time (local time) of a Unix time.
uint32_t DosDateTime(int64_t unixTime);

}  // namespace zip
