#include "pages/TiffAppender.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <vector>

#include "pages/PageError.h"

namespace folvex::pages {

namespace {

constexpr uint16_t kStripOffsets = 273;
constexpr uint16_t kStripByteCounts = 279;
// A chain longer than this is taken as a damaged file rather than walked for ever.
constexpr int kMaxDirectories = 1 << 20;

// Bytes in the file's byte order.
class Bytes {
 public:
  explicit Bytes(bool bigEndian) : big_(bigEndian) {}
  void Put16(uint16_t v) { Put(v, 2); }
  void Put32(uint32_t v) { Put(v, 4); }
  void PutRaw(const std::string& data) { out.insert(out.end(), data.begin(), data.end()); }
  void Align() {
    if (out.size() % 2) out.push_back(0);
  }
  uint16_t Get16(const uint8_t* p) const { return static_cast<uint16_t>(Get(p, 2)); }
  uint32_t Get32(const uint8_t* p) const { return Get(p, 4); }
  bool BigEndian() const { return big_; }
  std::vector<uint8_t> out;

 private:
  void Put(uint32_t v, int size) {
    for (int i = 0; i < size; ++i) {
      const int shift = big_ ? 8 * (size - 1 - i) : 8 * i;
      out.push_back(static_cast<uint8_t>(v >> shift));
    }
  }
  uint32_t Get(const uint8_t* p, int size) const {
    uint32_t v = 0;
    for (int i = 0; i < size; ++i) {
      const int shift = big_ ? 8 * (size - 1 - i) : 8 * i;
      v |= static_cast<uint32_t>(p[i]) << shift;
    }
    return v;
  }
  bool big_;
};

class PageFile {
 public:
  // flags: how to open it (an existing file, or a new one).
  PageFile(const std::string& path, int flags) : path_(path) {
    fd_ = open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd_ < 0) ThrowFileError("The page file cannot be opened:", path, errno);
  }
  ~PageFile() {
    if (fd_ >= 0) close(fd_);
  }
  PageFile(const PageFile&) = delete;
  PageFile& operator=(const PageFile&) = delete;

  struct stat Stat() {
    struct stat info {};
    if (fstat(fd_, &info) != 0) ThrowFileError("The page file cannot be examined:", path_, errno);
    return info;
  }
  // False at the end of the file or on an error (errno set for an error, 0 at the end).
  bool ReadAt(off_t at, uint8_t* into, size_t size) {
    errno = 0;
    return pread(fd_, into, size, at) == static_cast<ssize_t>(size);
  }
  // errno of the failure, 0 when everything was written.
  int WriteAt(off_t at, const uint8_t* from, size_t size) {
    while (size > 0) {
      const ssize_t written = pwrite(fd_, from, size, at);
      if (written < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (written == 0) return EIO;
      from += written;
      at += written;
      size -= written;
    }
    return 0;
  }
  int Close() {
    const int result = close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }
  // Cuts the file back to length; best effort, the failure being reported already.
  void CutBack(off_t length) { [[maybe_unused]] const int ignored = ftruncate(fd_, length); }

 private:
  std::string path_;
  int fd_ = -1;
};

[[noreturn]] void Damaged(const std::string& path, const std::string& reason) {
  ThrowContentError("The page file cannot take another page: " + path + ": " + reason);
}

// The file position of the link that ends the directory chain.
off_t FindLastLink(PageFile& file, const std::string& path, off_t length, const Bytes& order) {
  off_t link = 4;
  for (int walked = 0; walked < kMaxDirectories; ++walked) {
    uint8_t word[4];
    if (!file.ReadAt(link, word, 4)) Damaged(path, "its directory chain is cut short");
    const uint32_t next = order.Get32(word);
    if (next == 0) return link;
    uint8_t count[2];
    if (next + 2u > static_cast<uint64_t>(length) || !file.ReadAt(next, count, 2))
      Damaged(path, "its directory chain points outside the file");
    link = static_cast<off_t>(next) + 2 + 12 * static_cast<off_t>(order.Get16(count));
  }
  Damaged(path, "its directory chain does not end");
}

// The strip, the values that do not fit in an entry, then the directory, laid out to
// start at position at. Returns the directory's offset; the link after it is at
// directory + 2 + 12 * entries.
uint32_t Layout(const TiffPage& page, uint64_t at, Bytes& block) {
  std::vector<TiffField> fields = page.fields;
  fields.push_back(TiffField{kStripOffsets, kTiffLong, {0}, {}});
  fields.push_back(TiffField{kStripByteCounts, kTiffLong, {static_cast<uint32_t>(page.strip.size())}, {}});
  std::sort(fields.begin(), fields.end(), [](const TiffField& a, const TiffField& b) { return a.tag < b.tag; });

  block.Align();  // the previous file end may be odd
  const uint64_t stripAt = at + block.out.size();
  block.PutRaw(page.strip);
  for (TiffField& f : fields)
    if (f.tag == kStripOffsets) f.numbers[0] = static_cast<uint32_t>(stripAt);

  // Values longer than four bytes go before the directory; remember where.
  std::vector<uint32_t> valueAt(fields.size(), 0);
  for (size_t i = 0; i < fields.size(); ++i) {
    const TiffField& f = fields[i];
    const size_t size = f.type == kTiffUndefined ? f.bytes.size()
                        : f.type == kTiffShort   ? 2 * f.numbers.size()
                                                 : 4 * f.numbers.size();
    if (size <= 4) continue;
    block.Align();
    valueAt[i] = static_cast<uint32_t>(at + block.out.size());
    if (f.type == kTiffUndefined) {
      block.PutRaw(f.bytes);
    } else {
      for (uint32_t v : f.numbers) f.type == kTiffShort ? block.Put16(static_cast<uint16_t>(v)) : block.Put32(v);
    }
  }

  block.Align();
  const uint32_t directory = static_cast<uint32_t>(at + block.out.size());
  block.Put16(static_cast<uint16_t>(fields.size()));
  for (size_t i = 0; i < fields.size(); ++i) {
    const TiffField& f = fields[i];
    block.Put16(f.tag);
    block.Put16(f.type);
    block.Put32(f.Count());
    if (valueAt[i] != 0) {
      block.Put32(valueAt[i]);
      continue;
    }
    // Values of four bytes or less sit in the entry itself, left-justified.
    Bytes inEntry(block.BigEndian());
    if (f.type == kTiffUndefined)
      inEntry.PutRaw(f.bytes);
    else
      for (uint32_t v : f.numbers) f.type == kTiffShort ? inEntry.Put16(static_cast<uint16_t>(v)) : inEntry.Put32(v);
    inEntry.out.resize(4, 0);
    block.out.insert(block.out.end(), inEntry.out.begin(), inEntry.out.end());
  }
  block.Put32(0);  // the new last directory
  return directory;
}

}  // namespace

void TiffAppender::StartFile(const std::string& path, const TiffPage& page) {
  const std::string partial = path + ".new";
  Bytes block(false);
  block.out = {'I', 'I', 42, 0, 0, 0, 0, 0};
  const uint32_t directory = Layout(page, 0, block);
  Bytes linkBytes(false);
  linkBytes.Put32(directory);
  std::copy(linkBytes.out.begin(), linkBytes.out.end(), block.out.begin() + 4);
  if (block.out.size() > std::numeric_limits<uint32_t>::max()) Damaged(path, "a TIFF file cannot grow beyond 4 GB");

  int err = 0;
  {
    PageFile file(partial, O_WRONLY | O_CREAT | O_TRUNC);
    err = file.WriteAt(0, block.out.data(), block.out.size());
    if (err == 0) err = file.Close();
  }
  if (err == 0 && rename(partial.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    unlink(partial.c_str());  // tidying only: the write's own error is the one reported
    ThrowFileError("The page cannot be added to", path, err);
  }
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return;  // no tail remembered: the next append walks the chain
  const uint16_t entries = static_cast<uint16_t>(page.fields.size() + 2);
  tail_ = Tail{path,
               info.st_dev,
               info.st_ino,
               static_cast<off_t>(block.out.size()),
               static_cast<off_t>(directory) + 2 + 12 * static_cast<off_t>(entries),
               false};
}

void TiffAppender::Append(const std::string& path, const TiffPage& page) {
  const std::optional<Tail> last = std::move(tail_);
  tail_.reset();
  struct stat existing {};
  if (stat(path.c_str(), &existing) != 0 && errno == ENOENT) return StartFile(path, page);
  if (S_ISREG(existing.st_mode) && existing.st_size == 0) return StartFile(path, page);

  PageFile file(path, O_RDWR);
  const struct stat info = file.Stat();
  const off_t length = info.st_size;

  bool bigEndian = false;
  off_t link = 0;
  {
    uint8_t head[8];
    if (!file.ReadAt(0, head, 8)) Damaged(path, "it is not a TIFF file");
    if (head[0] == 'M' && head[1] == 'M')
      bigEndian = true;
    else if (!(head[0] == 'I' && head[1] == 'I'))
      Damaged(path, "it is not a TIFF file");
    if (Bytes(bigEndian).Get16(head + 2) != 42) Damaged(path, "it is not a classic TIFF file");
    const bool remembered = last && last->path == path && last->device == info.st_dev && last->inode == info.st_ino &&
                            last->length == length;
    link = remembered ? last->link : FindLastLink(file, path, length, Bytes(bigEndian));
  }

  Bytes block(bigEndian);
  const uint64_t at = static_cast<uint64_t>(length);
  const uint32_t directory = Layout(page, at, block);
  if (at + block.out.size() > std::numeric_limits<uint32_t>::max())
    Damaged(path, "a TIFF file cannot grow beyond 4 GB");

  Bytes linkBytes(bigEndian);
  linkBytes.Put32(directory);
  int err = file.WriteAt(static_cast<off_t>(at), block.out.data(), block.out.size());
  if (err == 0) err = file.WriteAt(link, linkBytes.out.data(), 4);
  if (err != 0) {
    // Undo: the old end of the chain and the old length.
    const uint8_t zero[4] = {0, 0, 0, 0};
    file.WriteAt(link, zero, 4);
    file.CutBack(length);
    ThrowFileError("The page cannot be added to", path, err);
  }
  if (const int closeErr = file.Close(); closeErr != 0)
    ThrowFileError("The page file cannot be closed:", path, closeErr);

  const uint16_t entries = static_cast<uint16_t>(page.fields.size() + 2);
  tail_ = Tail{path,
               info.st_dev,
               info.st_ino,
               static_cast<off_t>(at + block.out.size()),
               static_cast<off_t>(directory) + 2 + 12 * static_cast<off_t>(entries),
               bigEndian};
}

}  // namespace folvex::pages
