/*
 * Reads and writes zip archives over a small family of byte streams. When writing, Add appends a
 * local header and the packed data, then returns to fill in the sizes and CRC, and Close writes
 * the central directory from entries_. When reading, Open loads that directory into entries_, and
 * ReadStream layers a window and, if needed, an inflater over the archive's single stream. Read
 * and Extract both go through CopyChecked, which compares size and CRC with the directory. The
 * registered compression handlers are shared by the whole process under one lock.
 */
#include "platform/zip/ZipFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>

namespace zip {

namespace {

constexpr uint32_t kLocalSig = 0x04034b50;
constexpr uint32_t kCentralSig = 0x02014b50;
constexpr uint32_t kEndSig = 0x06054b50;

std::string PathBytes(const String& path) {
  std::string p = rtl::ToUtf8(path);
  // Backslashes become slashes, so Windows-style paths work; a file whose real name holds a
  // backslash cannot be reached this way.
  std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}

// Built byte by byte, so neither the alignment of p nor the byte order of the machine matters.
uint16_t Get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The length is 30 bytes plus the name, whatever the sizes and CRC are. Add depends on this when
// it writes the header a second time over the first.
std::string LocalHeaderBytes(const TZipHeader& h) {
  std::string s;
  Put32(s, kLocalSig);
  Put16(s, h.RequiredVersion);
  Put16(s, h.Flag);
  Put16(s, h.CompressionMethod);
  Put32(s, h.ModifiedDateTime);
  Put32(s, h.CRC32);
  Put32(s, h.CompressedSize);
  Put32(s, h.UncompressedSize);
  Put16(s, static_cast<uint16_t>(h.FileName.size()));
  Put16(s, 0);
  s += h.FileName;
  return s;
}

struct HandlerPair {
  TCompressHandler compress;
  TDecompressHandler decompress;
};

// Filled by units at load, read by every archive afterwards.
std::mutex& HandlerLock() {
  // A function-local static is built on first use, so handlers can be registered during static
  // initialization of other units.
  static std::mutex m;
  return m;
}
// Call with HandlerLock held, since the result refers to shared state. A method other than
// zcStored gets the deflate pair.
HandlerPair& Handlers(TZipCompression method) {
  static HandlerPair stored, deflate;
  return method == TZipCompression::zcStored ? stored : deflate;
}

void MakeFolders(const std::string& p) {
  struct stat st {};
  if (p.empty() || ::stat(p.c_str(), &st) == 0) return;
  size_t cut = p.find_last_of('/');
  // Parents first: for "a/b/c" it makes "a", then "a/b", then "a/b/c". The recursion ends at a
  // path that exists or has no parent left; cut > 0 keeps it from calling itself with an empty
  // path for "/x".
  if (cut != std::string::npos && cut > 0) MakeFolders(p.substr(0, cut));
  // EEXIST is accepted because another process may create the folder between the stat and the
  // mkdir.
  if (::mkdir(p.c_str(), 0777) != 0 && errno != EEXIST)
    throw EZipException(u"Impossible de créer le répertoire \"" + rtl::FromUtf8(p) + u"\"");
}

}  // namespace

// ---------------------------------------------------------------- streams

int64_t TStream::Size() {
  // Measures by seeking to the end, then puts the position back, so callers can ask in the middle
  // of a read.
  int64_t pos = Position();
  int64_t end = Seek(0, TSeekOrigin::soEnd);
  Seek(pos, TSeekOrigin::soBeginning);
  return end;
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
  auto* p = static_cast<char*>(buffer);
  while (count > 0) {
    // Read may return less than asked, so the loop continues until count is reached; the end of
    // the data before that is an error.
    int64_t n = Read(p, count);
    if (n <= 0) throw rtl::EReadError(u"Erreur de lecture de flux");
    p += n;
    count -= n;
  }
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  // No retry here: a short count from Write is already a failure, as TFileStream::Write loops over
  // partial writes itself.
  if (count > 0 && Write(buffer, count) != count) throw rtl::EWriteError(u"Erreur d'écriture de flux");
}

int64_t TStream::CopyFrom(TStream& source, int64_t count, int64_t chunk) {
  std::vector<char> buf(static_cast<size_t>(chunk));
  int64_t total = 0;
  // A count of 0 copies until the source ends; otherwise a source that ends early is an error.
  // With count 150000 and chunk 65536 the reads ask for 65536, 65536 and 18928 bytes.
  bool all = count == 0;
  while (all || total < count) {
    int64_t want = all ? chunk : std::min<int64_t>(chunk, count - total);
    int64_t n = source.Read(buf.data(), want);
    if (n <= 0) {
      if (all) break;
      throw rtl::EReadError(u"Erreur de lecture de flux");
    }
    WriteBuffer(buf.data(), n);
    total += n;
  }
  return total;
}

TFileStream::TFileStream(const String& path, Mode mode) {
  std::string p = PathBytes(path);
  if (mode == fmCreate) {
    // O_NOFOLLOW makes the call fail when the last part of the path is a symbolic link, so an
    // existing link is never written through.
    fd_ = ::open(p.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd_ < 0) throw rtl::EFCreateError(u"Impossible de créer le fichier \"" + path + u"\"");
  } else {
    fd_ = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw rtl::EFOpenError(u"Impossible d'ouvrir le fichier \"" + path + u"\"");
  }
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
  ssize_t n;
  // A signal can interrupt the call before any byte is read; that is not an error, so it is
  // retried. 0 means the end of the file and -1 a failure.
  do n = ::read(fd_, buffer, static_cast<size_t>(count));
  while (n < 0 && errno == EINTR);
  return n < 0 ? -1 : n;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  const char* p = static_cast<const char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    ssize_t n = ::write(fd_, p + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    // Stops with the count written so far, which WriteBuffer turns into an exception.
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
  return ::lseek(fd_, offset, whence);
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  // After a seek past the end the difference is negative; the maximum turns it into 0 bytes, read
  // as the end.
  int64_t n = std::max<int64_t>(0, std::min<int64_t>(count, static_cast<int64_t>(data_.size()) - pos_));
  if (n > 0) std::memcpy(buffer, data_.data() + pos_, static_cast<size_t>(n));
  pos_ += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  size_t end = static_cast<size_t>(pos_ + count);
  // Writing past the end grows the buffer and fills any gap left by a seek with zeros.
  if (end > data_.size()) data_.resize(end);
  std::memcpy(data_.data() + pos_, buffer, static_cast<size_t>(count));
  pos_ += count;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? pos_ : Size();
  // Clamped at 0 only: a position past the end is allowed and takes effect at the next write.
  pos_ = std::max<int64_t>(0, base + offset);
  return pos_;
}

TStreamWindow::TStreamWindow(TStream& stream, int64_t offset, int64_t size)
    : stream_(stream), offset_(offset < 0 ? stream.Position() : offset), size_(size) {
  // A negative offset means the current position, and a negative size means up to the end. Both
  // negative cover the whole stream from 0. DefaultCompress passes -1 and 0: an empty window at
  // the current position that grows as it is written.
  if (offset < 0 && size < 0) offset_ = 0;
  if (size_ < 0) size_ = stream_.Size() - offset_;
  stream_.Seek(offset_, TSeekOrigin::soBeginning);
}

int64_t TStreamWindow::Read(void* buffer, int64_t count) {
  count = std::min(count, size_ - pos_);
  if (count <= 0) return 0;
  // The underlying stream is shared, so its position may have moved since the last call; the
  // window keeps its own pos_ and seeks before each read. The limit on count keeps a stored entry
  // from running into the next header.
  stream_.Seek(offset_ + pos_, TSeekOrigin::soBeginning);
  int64_t n = stream_.Read(buffer, count);
  if (n > 0) pos_ += n;
  return n;
}

int64_t TStreamWindow::Write(const void* buffer, int64_t count) {
  stream_.Seek(offset_ + pos_, TSeekOrigin::soBeginning);
  int64_t n = stream_.Write(buffer, count);
  if (n > 0) {
    pos_ += n;
    // Writes are not held to the initial size; the window extends to cover them.
    size_ = std::max(size_, pos_);
  }
  return n;
}

int64_t TStreamWindow::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? pos_ : size_;
  pos_ = std::clamp<int64_t>(base + offset, 0, size_);
  return pos_;
}

struct TZCompressionStream::State {
  z_stream s{};
};

TZCompressionStream::TZCompressionStream(TStream& target, int level) : z_(std::make_unique<State>()), target_(target) {
  // Negative window bits select raw deflate without the zlib header and checksum, which is the
  // form zip entries use. The reader must use the same -15.
  if (deflateInit2(&z_->s, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw rtl::EOutOfMemory();
}

// Destroying the stream writes the tail of the compressed data, so the target must still be alive
// at this point.
TZCompressionStream::~TZCompressionStream() {
  try {
    Finish();
  } catch (...) {
    // A failed last write surfaces through the entry's size check.
  }
  deflateEnd(&z_->s);
}

void TZCompressionStream::Finish() {
  if (finished_) return;
  // Set before the work, so that an exception from the target does not make the destructor run the
  // flush again.
  finished_ = true;
  unsigned char out[65536];
  int rc;
  do {
    z_->s.next_in = nullptr;
    z_->s.avail_in = 0;
    z_->s.next_out = out;
    z_->s.avail_out = sizeof out;
    rc = deflate(&z_->s, Z_FINISH);
    // Each pass hands over what deflate produced, 64 KiB at most. Z_OK means more output is
    // waiting, and Z_STREAM_END ends the loop.
    target_.WriteBuffer(out, static_cast<int64_t>(sizeof out - z_->s.avail_out));
  } while (rc == Z_OK || (rc == Z_BUF_ERROR && z_->s.avail_out == 0));
}

int64_t TZCompressionStream::Read(void*, int64_t) { throw rtl::EStreamError(u"Opération de flux invalide"); }

int64_t TZCompressionStream::Write(const void* buffer, int64_t count) {
  unsigned char out[65536];
  const auto* in = static_cast<const unsigned char*>(buffer);
  int64_t left = count;
  while (left > 0) {
    // avail_in is an unsigned int, so large buffers are fed in pieces of at most 1 GiB.
    uInt piece = static_cast<uInt>(std::min<int64_t>(left, 1 << 30));
    z_->s.next_in = const_cast<unsigned char*>(in);
    z_->s.avail_in = piece;
    do {
      z_->s.next_out = out;
      z_->s.avail_out = sizeof out;
      deflate(&z_->s, Z_NO_FLUSH);
      target_.WriteBuffer(out, static_cast<int64_t>(sizeof out - z_->s.avail_out));
    } while (z_->s.avail_in > 0 || z_->s.avail_out == 0);
    in += piece;
    left -= piece;
  }
  written_ += count;
  return count;
}

int64_t TZCompressionStream::Seek(int64_t offset, TSeekOrigin origin) {
  // Asking for the position is the one seek supported; it answers in uncompressed bytes.
  if (offset == 0 && origin == TSeekOrigin::soCurrent) return written_;
  throw rtl::EStreamError(u"Opération de flux invalide");
}

struct TZDecompressionStream::State {
  z_stream s{};
  // Kept in the state because inflate may leave input unread, and next_in points into this buffer
  // until the next Read.
  unsigned char in[65536];
};

TZDecompressionStream::TZDecompressionStream(TStream& source) : z_(std::make_unique<State>()), source_(source) {
  if (inflateInit2(&z_->s, -15) != Z_OK) throw rtl::EOutOfMemory();
}

// Takes the source over, so the window built by DefaultDecompress lives as long as the stream that
// reads it.
TZDecompressionStream::TZDecompressionStream(std::unique_ptr<TStream> source)
    : z_(std::make_unique<State>()), owned_(std::move(source)), source_(*owned_) {
  if (inflateInit2(&z_->s, -15) != Z_OK) throw rtl::EOutOfMemory();
}

TZDecompressionStream::~TZDecompressionStream() { inflateEnd(&z_->s); }

int64_t TZDecompressionStream::Read(void* buffer, int64_t count) {
  if (ended_ || count <= 0) return 0;
  z_->s.next_out = static_cast<unsigned char*>(buffer);
  z_->s.avail_out = static_cast<uInt>(std::min<int64_t>(count, 1 << 30));
  while (z_->s.avail_out > 0) {
    // Refills only when inflate has used its input. A source that ends before the deflate end
    // marker means the entry is cut short.
    if (z_->s.avail_in == 0) {
      int64_t n = source_.Read(z_->in, sizeof z_->in);
      if (n <= 0) throw EZipException(u"Données compressées tronquées");
      z_->s.next_in = z_->in;
      z_->s.avail_in = static_cast<uInt>(n);
    }
    int rc = inflate(&z_->s, Z_NO_FLUSH);
    if (rc == Z_STREAM_END) {
      ended_ = true;
      break;
    }
    // Z_BUF_ERROR only says that no progress was possible without more input or room, so the loop
    // goes on.
    if (rc != Z_OK && rc != Z_BUF_ERROR) throw EZipException(u"Données compressées endommagées");
  }
  // Must use the same 1 GiB cap as avail_out above; what is left unfilled is subtracted to get the
  // bytes produced.
  int64_t n = static_cast<int64_t>(std::min<int64_t>(count, 1 << 30) - z_->s.avail_out);
  produced_ += n;
  return n;
}

int64_t TZDecompressionStream::Write(const void*, int64_t) { throw rtl::EStreamError(u"Opération de flux invalide"); }

int64_t TZDecompressionStream::Seek(int64_t offset, TSeekOrigin origin) {
  if (offset == 0 && origin == TSeekOrigin::soCurrent) return produced_;
  throw rtl::EStreamError(u"Opération de flux invalide");
}

// ---------------------------------------------------------------- helpers

std::vector<String> SafeEntryPath(const String& name) {
  // An empty result means the name is refused. "a/./b//c.txt" gives a, b and c.txt, while "a/../b"
  // is refused even though it stays inside.
  std::vector<String> parts;
  if (name.empty() || name[0] == u'/' || name[0] == u'\\') return {};
  // Refuses drive prefixes such as "C:x".
  if (name.size() >= 2 && name[1] == u':') return {};
  String cur;
  auto flush = [&]() -> bool {
    if (cur == u"..") return false;
    if (!cur.empty() && cur != u".") parts.push_back(cur);
    cur.clear();
    return true;
  };
  for (char16_t c : name) {
    // A null character would end the path early in the system calls.
    if (c == 0) return {};
    if (c == u'/' || c == u'\\') {
      if (!flush()) return {};
    } else {
      cur.push_back(c);
    }
  }
  // The last component has no separator after it, so it is checked and added here.
  if (!flush()) return {};
  return parts;
}

uint32_t DosDateTime(int64_t unixTime) {
  time_t t = static_cast<time_t>(unixTime);
  struct tm tm {};
  localtime_r(&t, &tm);
  if (tm.tm_year < 80) return (1 << 21) | (1 << 16);  // 01/01/1980, the format's first day
  uint32_t date = static_cast<uint32_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  // Seconds are stored in steps of two, so an odd second is lost. 14:30:10 gives 14 << 11 | 30 <<
  // 5 | 5, which is 29637.
  uint32_t time = static_cast<uint32_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  return (date << 16) | time;
}

// ---------------------------------------------------------------- archive

TZipFile::TZipFile() = default;

TZipFile::~TZipFile() {
  try {
    Close();
  } catch (...) {
    // Closing in a destructor cannot report; callers who care call Close.
  }
}

void TZipFile::RegisterCompressionHandler(TZipCompression method, TCompressHandler compress,
                                          TDecompressHandler decompress) {
  std::lock_guard<std::mutex> lock(HandlerLock());
  // Replaces the pair for every archive in the process. An empty function brings back the default
  // for its direction, as Add and ReadStream test it before use.
  Handlers(method) = HandlerPair{std::move(compress), std::move(decompress)};
}

std::unique_ptr<TStream> TZipFile::DefaultCompress(TZipCompression method, TStream& target) {
  if (method == TZipCompression::zcStored) return std::make_unique<TStreamWindow>(target, -1, 0);
  return std::make_unique<TZCompressionStream>(target);
}

std::unique_ptr<TStream> TZipFile::DefaultDecompress(TZipCompression method, TStream& source, const TZipHeader& item) {
  // The source must already stand at the first data byte, which ReadStream arranges. The window
  // stops at CompressedSize, so the inflater cannot take bytes of the next entry.
  auto window = std::make_unique<TStreamWindow>(source, source.Position(), item.CompressedSize);
  if (method == TZipCompression::zcStored) return window;
  return std::make_unique<TZDecompressionStream>(std::move(window));
}

bool TZipFile::IsValid(const String& path) {
  try {
    TZipFile z;
    // Opening reads only the end record and the central directory, so a damaged entry is not
    // noticed here.
    z.Open(path, TZipMode::zmRead);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void TZipFile::Open(const String& path, TZipMode mode) {
  // Finishes any archive still open; in write mode this writes its directory and may throw.
  Close();
  if (mode == TZipMode::zmClosed) return;
  if (mode == TZipMode::zmWrite) {
    stream_ = std::make_unique<TFileStream>(path, TFileStream::fmCreate);
    entries_.clear();
    Comment.clear();
    mode_ = mode;
    return;
  }
  stream_ = std::make_unique<TFileStream>(path, TFileStream::fmOpenRead);
  try {
    ReadCentralDirectory();
  } catch (...) {
    stream_.reset();
    entries_.clear();
    throw;
  }
  // Set only after the directory has been read, so a failed Open leaves the archive closed.
  mode_ = mode;
}

void TZipFile::ReadCentralDirectory() {
  int64_t size = stream_->Size();
  if (size < 22) throw EZipException(u"Fichier zip invalide");
  // The end record has 22 fixed bytes and a comment of at most 65535, so it must start within this
  // tail.
  int64_t tail = std::min<int64_t>(size, 22 + 65535);
  std::string buf(static_cast<size_t>(tail), '\0');
  stream_->Seek(size - tail, TSeekOrigin::soBeginning);
  stream_->ReadBuffer(buf.data(), tail);
  const auto* b = reinterpret_cast<const unsigned char*>(buf.data());
  int64_t at = -1;
  // Searches backwards to find the last record. The length test drops a signature whose comment
  // would run past the end of the file.
  for (int64_t i = tail - 22; i >= 0; --i) {
    if (Get32(b + i) == kEndSig && i + 22 + Get16(b + i + 20) <= tail) {
      at = i;
      break;
    }
  }
  if (at < 0) throw EZipException(u"Fichier zip invalide");
  uint16_t count = Get16(b + at + 10);
  uint32_t cdSize = Get32(b + at + 12);
  uint32_t cdOffset = Get32(b + at + 16);
  Comment.assign(buf.data() + at + 22, Get16(b + at + 20));
  // The right side is the end record's position in the file: for size 100000, tail 65557 and at
  // 65535 it is 99978. The directory must end before it, which also bounds the allocation below by
  // the file size.
  if (static_cast<int64_t>(cdOffset) + cdSize > size - tail + at) throw EZipException(u"Fichier zip invalide");
  std::string cd(cdSize, '\0');
  stream_->Seek(cdOffset, TSeekOrigin::soBeginning);
  stream_->ReadBuffer(cd.data(), cdSize);
  const auto* c = reinterpret_cast<const unsigned char*>(cd.data());
  size_t p = 0;
  entries_.clear();
  for (uint16_t i = 0; i < count; ++i) {
    // The 46 fixed bytes are checked before they are read, and the name, extra field and comment
    // once their lengths are known.
    if (p + 46 > cd.size() || Get32(c + p) != kCentralSig) throw EZipException(u"Fichier zip invalide");
    TZipHeader h;
    h.MadeByVersion = Get16(c + p + 4);
    h.RequiredVersion = Get16(c + p + 6);
    h.Flag = Get16(c + p + 8);
    h.CompressionMethod = Get16(c + p + 10);
    h.ModifiedDateTime = Get32(c + p + 12);
    h.CRC32 = Get32(c + p + 16);
    h.CompressedSize = Get32(c + p + 20);
    h.UncompressedSize = Get32(c + p + 24);
    size_t n = Get16(c + p + 28), e = Get16(c + p + 30), k = Get16(c + p + 32);
    h.DiskNumberStart = Get16(c + p + 34);
    h.InternalAttributes = Get16(c + p + 36);
    h.ExternalAttributes = Get32(c + p + 38);
    h.LocalHeaderOffset = Get32(c + p + 42);
    if (p + 46 + n + e + k > cd.size()) throw EZipException(u"Fichier zip invalide");
    h.FileName = cd.substr(p + 46, n);
    h.ExtraField = cd.substr(p + 46 + n, e);
    h.FileComment = cd.substr(p + 46 + n + e, k);
    p += 46 + n + e + k;
    entries_.push_back(std::move(h));
  }
}

void TZipFile::WriteCentralDirectory() {
  std::string cd;
  for (const auto& h : entries_) {
    Put32(cd, kCentralSig);
    Put16(cd, h.MadeByVersion);
    Put16(cd, h.RequiredVersion);
    Put16(cd, h.Flag);
    Put16(cd, h.CompressionMethod);
    Put32(cd, h.ModifiedDateTime);
    Put32(cd, h.CRC32);
    Put32(cd, h.CompressedSize);
    Put32(cd, h.UncompressedSize);
    Put16(cd, static_cast<uint16_t>(h.FileName.size()));
    Put16(cd, static_cast<uint16_t>(h.ExtraField.size()));
    Put16(cd, static_cast<uint16_t>(h.FileComment.size()));
    Put16(cd, h.DiskNumberStart);
    Put16(cd, h.InternalAttributes);
    Put32(cd, h.ExternalAttributes);
    Put32(cd, h.LocalHeaderOffset);
    cd += h.FileName + h.ExtraField + h.FileComment;
  }
  int64_t offset = stream_->Seek(0, TSeekOrigin::soEnd);
  // The count has 16 bits and the offset 32 in this format. The test comes before the first write,
  // so the directory is not started when they do not fit.
  if (entries_.size() > 0xFFFF || offset > 0xFFFFFFFFLL) throw EZipException(u"Archive trop grande");
  std::string end;
  Put32(end, kEndSig);
  // Both disk numbers are 0 for a single-file archive, and the two counts that follow are
  // therefore equal.
  Put16(end, 0);
  Put16(end, 0);
  Put16(end, static_cast<uint16_t>(entries_.size()));
  Put16(end, static_cast<uint16_t>(entries_.size()));
  Put32(end, static_cast<uint32_t>(cd.size()));
  Put32(end, static_cast<uint32_t>(offset));
  std::string comment = Comment.substr(0, 0xFFFF);
  Put16(end, static_cast<uint16_t>(comment.size()));
  end += comment;
  stream_->WriteBuffer(cd.data(), static_cast<int64_t>(cd.size()));
  stream_->WriteBuffer(end.data(), static_cast<int64_t>(end.size()));
}

void TZipFile::Close() {
  if (mode_ == TZipMode::zmWrite && stream_) {
    TZipMode m = mode_;
    // Marked closed before writing, so a failure is reported once and the destructor does not try
    // again.
    mode_ = TZipMode::zmClosed;
    try {
      WriteCentralDirectory();
    } catch (...) {
      stream_.reset();
      entries_.clear();
      (void)m;
      throw;
    }
  }
  mode_ = TZipMode::zmClosed;
  stream_.reset();
  entries_.clear();
}

const TZipHeader& TZipFile::FileInfo(int index) const {
  // The reference points into entries_, so a later Add or Close can invalidate it.
  if (index < 0 || index >= FileCount()) throw rtl::ERangeError(u"Index hors limites (" + rtl::IntToStr(index) + u")");
  return entries_[static_cast<size_t>(index)];
}

String TZipFile::FileName(int index) const {
  const TZipHeader& h = FileInfo(index);
  // Flag bit 11 says the name is UTF-8; without it the name is read as ANSI.
  return (h.Flag & 0x0800) ? rtl::FromUtf8(h.FileName) : rtl::FromAnsi(h.FileName);
}

std::vector<String> TZipFile::FileNames() const {
  std::vector<String> r;
  for (int i = 0; i < FileCount(); ++i) r.push_back(FileName(i));
  return r;
}

int TZipFile::IndexOf(const String& name) const {
  // Exact comparison on the decoded name; with duplicate names the first entry wins.
  for (int i = 0; i < FileCount(); ++i)
    if (FileName(i) == name) return i;
  return -1;
}

std::string TZipFile::EncodeName(const String& name) const {
  String n = name;
  std::replace(n.begin(), n.end(), u'\\', u'/');
  return UTF8Support ? rtl::ToUtf8(n) : rtl::ToAnsi(n);
}

void TZipFile::Add(const String& fileName, const String& archiveFileName, TZipCompression compression) {
  // Opened before the archive is touched, so a missing source file leaves it unchanged.
  TFileStream in(fileName, TFileStream::fmOpenRead);
  struct stat st {};
  uint32_t dos = DosDateTime(::time(nullptr));
  if (::stat(PathBytes(fileName).c_str(), &st) == 0) dos = DosDateTime(st.st_mtime);
  Add(in, archiveFileName, compression, dos);
}

void TZipFile::Add(TStream& data, const String& archiveFileName, TZipCompression compression, uint32_t dosDateTime) {
  if (mode_ != TZipMode::zmWrite) throw EZipException(u"L'archive n'est pas ouverte en écriture");
  TZipHeader h;
  h.CompressionMethod = static_cast<uint16_t>(compression);
  h.ModifiedDateTime = dosDateTime ? dosDateTime : DosDateTime(::time(nullptr));
  h.FileName = EncodeName(archiveFileName);
  if (UTF8Support) h.Flag |= 0x0800;
  h.ExternalAttributes = 0x20;
  // The sizes and CRC are not known yet, so a provisional header holds the place and is rewritten
  // once the data has been copied.
  int64_t start = stream_->Seek(0, TSeekOrigin::soEnd);
  if (start > 0xFFFFFFFFLL) throw EZipException(u"Archive trop grande");
  h.LocalHeaderOffset = static_cast<uint32_t>(start);
  std::string local = LocalHeaderBytes(h);
  stream_->WriteBuffer(local.data(), static_cast<int64_t>(local.size()));
  int64_t dataStart = stream_->Position();

  uLong crc = crc32(0, nullptr, 0);
  int64_t total = 0;
  {
    // This block ends before the size is measured: destroying the compressor writes its last
    // bytes, and without that CompressedSize would be too small.
    TCompressHandler handler;
    {
      // The handler is copied under the lock and called outside it, so a slow one does not hold up
      // other archives.
      std::lock_guard<std::mutex> lock(HandlerLock());
      handler = Handlers(compression).compress;
    }
    std::unique_ptr<TStream> out = handler ? handler(*stream_, *this, h) : DefaultCompress(compression, *stream_);
    std::vector<char> buf(1 << 16);
    for (;;) {
      int64_t n = data.Read(buf.data(), static_cast<int64_t>(buf.size()));
      if (n <= 0) break;
      // The CRC covers the original bytes, before compression.
      crc = crc32(crc, reinterpret_cast<const Bytef*>(buf.data()), static_cast<uInt>(n));
      out->WriteBuffer(buf.data(), n);
      total += n;
      if (OnProgress) OnProgress(*this, archiveFileName, h, total);
    }
  }
  // The packed size is measured on the archive itself, so it also counts bytes that a handler adds
  // around the data.
  int64_t end = stream_->Seek(0, TSeekOrigin::soEnd);
  if (total > 0xFFFFFFFFLL || end - dataStart > 0xFFFFFFFFLL) throw EZipException(u"Fichier trop grand pour l'archive");
  h.CRC32 = static_cast<uint32_t>(crc);
  h.UncompressedSize = static_cast<uint32_t>(total);
  h.CompressedSize = static_cast<uint32_t>(end - dataStart);
  local = LocalHeaderBytes(h);
  // The second header has the same length as long as FileName is unchanged, so it covers the first
  // exactly.
  stream_->Seek(start, TSeekOrigin::soBeginning);
  stream_->WriteBuffer(local.data(), static_cast<int64_t>(local.size()));
  stream_->Seek(0, TSeekOrigin::soEnd);
  // Listed only once complete: after an exception the bytes already written stay in the file, but
  // the directory does not mention them.
  entries_.push_back(std::move(h));
}

std::unique_ptr<TStream> TZipFile::ReadStream(int index) {
  if (mode_ != TZipMode::zmRead) throw EZipException(u"L'archive n'est pas ouverte en lecture");
  const TZipHeader& h = FileInfo(index);
  unsigned char local[30];
  stream_->Seek(h.LocalHeaderOffset, TSeekOrigin::soBeginning);
  stream_->ReadBuffer(local, 30);
  if (Get32(local) != kLocalSig) throw EZipException(u"En-tête local invalide");
  // The name and extra lengths come from the local header, because its extra field may differ in
  // size from the one in the central directory.
  stream_->Seek(h.LocalHeaderOffset + 30LL + Get16(local + 26) + Get16(local + 28), TSeekOrigin::soBeginning);
  if (h.CompressionMethod != 0 && h.CompressionMethod != 8)
    throw EZipException(u"Méthode de compression non prise en charge (" + rtl::IntToStr(h.CompressionMethod) + u")");
  auto method = static_cast<TZipCompression>(h.CompressionMethod);
  TDecompressHandler handler;
  {
    std::lock_guard<std::mutex> lock(HandlerLock());
    handler = Handlers(method).decompress;
  }
  // The returned stream reads through stream_, so it must not be used after Close or a new Open.
  return handler ? handler(*stream_, *this, h) : DefaultDecompress(method, *stream_, h);
}

uint32_t TZipFile::CopyChecked(int index, TStream& out) {
  const TZipHeader& h = FileInfo(index);
  std::unique_ptr<TStream> in = ReadStream(index);
  std::vector<char> buf(1 << 16);
  uLong crc = crc32(0, nullptr, 0);
  int64_t total = 0;
  // Never asks for more than the promised size, so an entry that expands further cannot fill the
  // output without limit.
  while (total < h.UncompressedSize) {
    int64_t want = std::min<int64_t>(static_cast<int64_t>(buf.size()), h.UncompressedSize - total);
    int64_t n = in->Read(buf.data(), want);
    if (n <= 0) break;
    crc = crc32(crc, reinterpret_cast<const Bytef*>(buf.data()), static_cast<uInt>(n));
    out.WriteBuffer(buf.data(), n);
    total += n;
  }
  // What the header promises is checked: a wrong key or a damaged entry never passes as data.
  if (total != h.UncompressedSize || static_cast<uint32_t>(crc) != h.CRC32)
    throw EZipException(u"Erreur de CRC sur \"" + FileName(index) + u"\"");
  return static_cast<uint32_t>(crc);
}

std::string TZipFile::Read(int index) {
  TMemoryStream m;
  CopyChecked(index, m);
  return std::move(m.Data());
}

void TZipFile::Extract(int index, const String& path, bool createSubDirs) {
  const TZipHeader& h = FileInfo(index);
  String name = FileName(index);
  std::vector<String> parts = SafeEntryPath(name);
  // A high byte of 3 means the entry was made on Unix, where the upper 16 bits of the attributes
  // hold the file mode; 0120000 is a symbolic link.
  bool isLink = (h.MadeByVersion >> 8) == 3 && ((h.ExternalAttributes >> 16) & 0170000) == 0120000;
  if (parts.empty() || isLink) throw EZipException(u"Entrée d'archive refusée (\"" + name + u"\")");
  bool isDir = name.back() == u'/' || name.back() == u'\\';
  if (!createSubDirs) {
    if (isDir) return;
    // Only the file name is kept, so entries from different folders that share a name replace one
    // another.
    parts = {parts.back()};
  }
  std::string target = PathBytes(path);
  while (target.size() > 1 && target.back() == '/') target.pop_back();
  // The caller's folder may contain links; the stricter test below applies to the parts that come
  // from the archive.
  MakeFolders(target);
  size_t folders = isDir ? parts.size() : parts.size() - 1;
  for (size_t i = 0; i < folders; ++i) {
    target += "/" + rtl::ToUtf8(parts[i]);
    struct stat st {};
    // lstat does not follow links, so a link standing where a folder is expected is refused and
    // nothing is written outside the target folder through it.
    if (::lstat(target.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) throw EZipException(u"Entrée d'archive refusée (\"" + name + u"\")");
    } else if (::mkdir(target.c_str(), 0777) != 0) {
      throw EZipException(u"Impossible de créer le répertoire \"" + rtl::FromUtf8(target) + u"\"");
    }
  }
  if (isDir) return;
  target += "/" + rtl::ToUtf8(parts.back());
  // Whatever file or link holds this name is unlinked first, so the data goes to a new file and
  // not into one that another name shares.
  String targetName = rtl::FromUtf8(target);
  ::unlink(target.c_str());
  try {
    TFileStream out(targetName, TFileStream::fmCreate);
    // The data is written before its CRC is known to match. On failure, out is closed by unwinding
    // and the partial file is then removed.
    CopyChecked(index, out);
  } catch (...) {
    ::unlink(target.c_str());
    throw;
  }
}

}  // namespace zip
