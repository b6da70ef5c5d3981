/*
 * Writes a PDF into a temporary file beside its path, object by object, and renames it into place
 * only in Commit. The constructor either starts a new file with its header or copies an existing
 * PDF and numbers new objects after the old ones. AddPage writes each page's image streams, a
 * content stream and the page object, and records every object's offset in written_. Commit writes
 * the page tree, catalog, archive metadata and info dictionary, then a cross-reference section for
 * written_ alone, reads the file back to count its pages and renames it. Any failure marks the
 * builder broken and removes the temporary file.
 */
#include "pdf/PdfBuilder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <numbers>
#include <random>

#include "pdf/GlyphlessFont.h"
#include "pdf/PdfArchive.h"
#include "pdf/PdfError.h"

namespace folvex::pdf {

namespace {

// Indirect reference text: Ref(7) gives "7 0 R", Ref(7, 2) gives "7 2 R".
std::string Ref(int id, int generation = 0) { return std::to_string(id) + " " + std::to_string(generation) + " R"; }

// Draws the page's image /I over the whole page, or its strips /I0, /I1, ... each over
// its band of rows, the first at the top.
std::string DrawImage(const PdfImage& image) {
  // Size on paper in points is pixels * 72 / dpi: 2550 pixels at 300 dpi give 612 points.
  const std::string width = PdfNumber(image.width * 72.0 / image.xDpi);
  // Without strips, the image's unit square is scaled to the whole page with its lower left corner
  // at the origin.
  if (image.strips.empty()) return "q " + width + " 0 0 " + PdfNumber(image.height * 72.0 / image.yDpi) + " 0 0 cm/I Do Q";
  std::string operators;
  int rowsAbove = 0;
  for (size_t i = 0; i < image.strips.size(); ++i) {
    const int rows = image.strips[i].rows;
    // The y axis points up, so a strip's bottom edge sits at the rows below it: with height 3000
    // at 300 dpi and strips of 1000 rows, strip 0 sits at 480 points, strip 1 at 240 and strip 2
    // at 0.
    const double bottom = (image.height - rowsAbove - rows) * 72.0 / image.yDpi;
    operators += "q " + width + " 0 0 " + PdfNumber(rows * 72.0 / image.yDpi) + " 0 " + PdfNumber(bottom) + " cm/I" +
                 std::to_string(i) + " Do Q\n";
    rowsAbove += rows;
  }
  return operators;
}

// Called once a document: a device of its own costs nothing worth keeping one for.
std::string RandomHex(size_t bytes) {
  std::random_device device;
  constexpr const char* digits = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < bytes; ++i) {
    // Only the low byte of each value is kept, and each byte becomes two hex digits, so 16 bytes
    // give 32 digits.
    const unsigned value = device() & 0xFF;
    hex += digits[value >> 4];
    hex += digits[value & 0xF];
  }
  return hex;
}

}  // namespace

std::string TurnAboutMiddle(double degrees, double width, double height) {
  // Clockwise on a page whose y axis points up: x' = x cos + y sin, y' = -x sin + y cos,
  // moved so that the middle stays where it is.
  const double radians = degrees * std::numbers::pi / 180.0;
  const double c = std::cos(radians), s = std::sin(radians);
  const double mx = width / 2, my = height / 2;
  // The offset puts the middle back in place: at 90 degrees on a 612 x 792 page, c = 0, s = 1, e =
  // 306 - 396 = -90, f = 396 + 306 = 702, and (306, 396) maps to (396 - 90, -306 + 702) = (306,
  // 396).
  const double e = mx - (c * mx + s * my), f = my - (-s * mx + c * my);
  // Six decimals for the turn itself: three would shift a Letter page's far corner by
  // a third of a point.
  char matrix[160];
  // The operands are PDF's a b c d, in the order cos, -sin, sin, cos.
  std::snprintf(matrix, sizeof matrix, "%.6f %.6f %.6f %.6f ", c, -s, s, c);
  return matrix + PdfNumber(e) + " " + PdfNumber(f) + " cm";
}

PdfStamps SystemStamps() {
  // Reads the clock at each call and yields a fresh 32-digit identifier at each call.
  return PdfStamps{[] { return std::time(nullptr); }, [] { return RandomHex(16); }};
}

PdfBuilder::PdfBuilder(const std::string& path, const std::string& title, Start start, PdfStamps stamps)
    : path_(path), title_(title), stamps_(std::move(stamps)) {
  struct stat existing {};
  // The stat comes first because both the choice of an update and the permissions of the temporary
  // file depend on it.
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  // Only an existing file with kAddToExisting becomes an update; with kNew an existing file is
  // replaced whole but still passes on its permission bits.
  if (start == Start::kAddToExisting && exists) base_ = ReadUpdateBase(path);
  OpenTemporary(exists ? existing.st_mode & 07777 : 0);
  try {
    if (base_) {
      CopyExisting();
      // New ids start at base_->size; the trailer's /Size is whatever nextId_ has reached by
      // Commit.
      nextId_ = base_->size;
    } else {
      // The second line holds bytes above 127, the usual mark that the file is binary.
      out_->Put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
      // Only a new document gets a new catalog number; an update rewrites the old catalog under
      // its own number in Commit.
      catalogId_ = NewId();
    }
    pagesId_ = NewId();
    // Both ids are taken before any page, so every page object can name its parent before the page
    // tree is written.
    infoId_ = NewId();
  } catch (...) {
    // A constructor that throws runs no destructor, so the temporary file is removed here.
    Abandon();
    throw;
  }
}

PdfBuilder::~PdfBuilder() {
  if (!committed_) Abandon();
}

void PdfBuilder::OpenTemporary(mode_t mode) {
  const std::filesystem::path target(path_);
  for (int attempt = 0; fd_ < 0; ++attempt) {
    // "scan.pdf" becomes something like ".scan.pdf.<8 hex digits>" in the same folder, so the
    // final rename stays on one file system.
    temporary_ = (target.parent_path() / ("." + target.filename().string() + "." + RandomHex(4))).string();
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // O_EXCL makes a name already in use fail with EEXIST, which only triggers another try; after
    // about a hundred of those, or on any other error, this throws.
    if (fd_ < 0 && (errno != EEXIST || attempt > 100)) ThrowSystemError("cannot write", path_, errno);
  }
  // An update keeps the permissions of the file it replaces.
  if (mode != 0) ::fchmod(fd_, mode);
  out_.emplace(fd_, 0, path_);
}

void PdfBuilder::CopyExisting() {
  const int in = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) ThrowSystemError("cannot read", path_, errno);
  uint64_t copied = 0;
  bool byKernel = true;
  std::vector<char> buffer;
  for (;;) {
    ssize_t n = 0;
    if (byKernel) {
      // The kernel copies up to 1 GiB per call, straight from file to file.
      n = ::copy_file_range(in, nullptr, fd_, nullptr, 1 << 30, 0);
      // A switch to reading and writing happens only if the first call fails; once bytes have been
      // copied, any failure is an error.
      if (n < 0 && copied == 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
        byKernel = false;  // a file system that cannot copy by itself: read and write
        buffer.resize(1 << 16);
        continue;
      }
    } else if ((n = ::read(in, buffer.data(), buffer.size())) > 0) {
      out_->Put(std::string_view(buffer.data(), static_cast<size_t>(n)));
    }
    // Calls interrupted by a signal are retried.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = errno;
      ::close(in);  // only read: a close error loses nothing
      if (n < 0) ThrowSystemError("cannot copy", path_, err);
      break;
    }
    copied += static_cast<uint64_t>(n);
  }
  // Bytes copied by the kernel bypass out_, so it is rebuilt to count its positions from the end
  // of the copy; bytes that went through Put are already counted.
  if (byKernel) out_.emplace(fd_, copied, path_);
  out_->Put("\n");  // the update starts on a line of its own
}

int PdfBuilder::NewId() { return nextId_++; }

void PdfBuilder::BeginObject(int id, int generation) {
  // The offset is taken before the "obj" line, because the cross-reference points at the start of
  // the object.
  written_.push_back({id, generation, out_->Position()});
  out_->Put(std::to_string(id) + " " + std::to_string(generation) + " obj\n");
}

void PdfBuilder::PutObject(int id, const std::string& body, int generation) {
  BeginObject(id, generation);
  out_->Put(body);
  out_->Put("\nendobj\n");
}

void PdfBuilder::PutStream(int id, const std::string& keys, const std::string& data) {
  BeginObject(id);
  // /Length is the byte count of data as given, already encoded.
  out_->Put("<<" + keys + "/Length " + std::to_string(data.size()) + ">>stream\n");
  out_->Put(data);
  out_->Put("\nendstream\nendobj\n");
}

int PdfBuilder::ContentFor(const PdfImage& image) {
  std::string operators = DrawImage(image);
  // Only the last stream is compared, so pages that alternate between two layouts write a new
  // stream each time.
  if (contentId_ == 0 || operators != contentOperators_) {
    contentId_ = NewId();
    PutStream(contentId_, "", operators);
    contentOperators_ = std::move(operators);
  }
  return contentId_;
}

void PdfBuilder::AddPage(const PdfImage& image) { AddPage(image, PdfPageOverlay{}); }

int PdfBuilder::OverlayFont() {
  if (fontId_ == 0) {
    const std::vector<FontObject> objects = GlyphlessFontObjects([this] { return NewId(); });
    for (const FontObject& object : objects) {
      if (object.stream)
        PutStream(object.id, object.keys, *object.stream);
      else
        PutObject(object.id, "<<" + object.keys + ">>");
    }
    // The first object is taken as the font that pages refer to as /F.
    fontId_ = objects.front().id;
  }
  return fontId_;
}

void PdfBuilder::AddPage(const PdfImage& image, const PdfPageOverlay& overlay) {
  if (broken_) throw PdfError("cannot write " + path_ + ": an earlier write failed");
  try {
    std::string resources = "/XObject<<";
    // The resource names /I and /I0, /I1, ... are the ones DrawImage draws.
    if (image.strips.empty()) {
      const int imageId = NewId();
      PutStream(imageId, "/Type/XObject/Subtype/Image" + image.keys, image.data);
      resources += "/I " + Ref(imageId);
    }
    for (size_t i = 0; i < image.strips.size(); ++i) {
      const int imageId = NewId();
      PutStream(imageId, "/Type/XObject/Subtype/Image" + image.strips[i].keys, image.strips[i].data);
      resources += "/I" + std::to_string(i) + " " + Ref(imageId);
    }
    resources += ">>";
    const std::string width = PdfNumber(image.width * 72.0 / image.xDpi);
    const std::string height = PdfNumber(image.height * 72.0 / image.yDpi);
    int contentId = 0;
    // Only a plain page can share a content stream; a turn or an overlay gets its own stream,
    // compressed.
    if (overlay.content.empty() && overlay.imageTurn == 0) {
      contentId = ContentFor(image);
    } else {
      if (!overlay.content.empty()) resources += "/Font<</F " + Ref(OverlayFont()) + ">>";
      std::string content;
      FlateImageData flate(content);
      std::string operators = DrawImage(image);
      // The turn is wrapped in q ... Q, so it applies to the image and not to the overlay.
      if (overlay.imageTurn != 0)
        operators =
            "q " +
            TurnAboutMiddle(overlay.imageTurn, image.width * 72.0 / image.xDpi, image.height * 72.0 / image.yDpi) +
            " " + operators + " Q";
      // The overlay comes after the image, so it is drawn on top, in the unturned page space.
      operators += "\n" + overlay.content;
      flate.Write(reinterpret_cast<const unsigned char*>(operators.data()), operators.size());
      flate.Finish();
      contentId = NewId();
      PutStream(contentId, "/Filter/FlateDecode", content);
    }
    // Brings any value into 0..359: -90 becomes 270, and 450 becomes 90.
    const int rotate = ((overlay.rotate % 360) + 360) % 360;
    const int pageId = NewId();
    PutObject(pageId, "<</Type/Page/Parent " + Ref(pagesId_) + "/MediaBox[0 0 " + width + " " + height +
                          "]/Resources<<" + resources + ">>/Contents " + Ref(contentId) +
                          (rotate != 0 ? "/Rotate " + std::to_string(rotate) : "") + ">>");
    // The page is counted only after its object is written.
    kids_.push_back(pageId);
  } catch (...) {
    // Objects may have been partly written, so nothing more can be added and Commit refuses.
    broken_ = true;
    throw;
  }
}

PdfDocumentFacts PdfBuilder::DocumentFacts() const {
  const std::string now = PdfInfoDate(stamps_.clock());
  PdfDocumentFacts facts;
  // An update keeps the old facts and its creation date; only a new document takes now as its
  // creation date.
  if (base_) facts = base_->facts;
  if (!title_.empty()) facts.title = title_;
  facts.producer = "Folvex Scan";
  if (!base_) facts.creationDate = now;
  facts.modDate = now;
  return facts;
}

// The document-level objects an archive needs, written with the catalog: the XMP
// metadata, and the sRGB output intent unless the document has one already. Returns the
// catalog's keys for them.
std::string PdfBuilder::PutArchiveObjects(const PdfDocumentFacts& facts) {
  const int metadataId = NewId();
  PutStream(metadataId, "/Type/Metadata/Subtype/XML", PdfArchiveXmp(facts));
  std::string keys = "/Metadata " + Ref(metadataId);
  // An update whose document already has output intents gets only the new metadata.
  if (base_ && base_->hasOutputIntents) return keys;
  std::string profile;
  FlateImageData flate(profile);
  flate.Write(reinterpret_cast<const unsigned char*>(SrgbIccProfile().data()), SrgbIccProfile().size());
  flate.Finish();
  const int profileId = NewId();
  // /N 3 declares the profile's three colour components.
  PutStream(profileId, "/N 3/Filter/FlateDecode", profile);
  const int intentId = NewId();
  PutObject(intentId, SrgbOutputIntent(Ref(profileId)));
  return keys + "/OutputIntents[" + Ref(intentId) + "]";
}

void PdfBuilder::WriteCrossReference(const std::string& rootRef, const std::string& infoRef, const std::string& id) {
  // Ids are handed out before objects are written (pagesId_ and infoId_ first, written last), so
  // the entries are sorted before being grouped.
  std::sort(written_.begin(), written_.end(), [](const Written& a, const Written& b) { return a.id < b.id; });
  const uint64_t start = out_->Position();
  out_->Put("xref\n");
  // Only a new file lists object 0, the head of the free list.
  if (!base_) out_->Put("0 1\n0000000000 65535 f\r\n");
  for (size_t first = 0; first < written_.size();) {
    size_t end = first + 1;
    while (end < written_.size() && written_[end].id == written_[end - 1].id + 1) ++end;
    out_->Put(std::to_string(written_[first].id) + " " + std::to_string(end - first) + "\n");
    for (size_t i = first; i < end; ++i) {
      char entry[24];
      // Each entry is exactly 20 bytes: a 10-digit offset, a 5-digit generation, "n" and CR LF.
      std::snprintf(entry, sizeof entry, "%010llu %05d n\r\n", static_cast<unsigned long long>(written_[i].offset),
                    written_[i].generation);
      out_->Put(entry);
    }
    first = end;
  }
  // /Size is one past the highest id handed out.
  std::string trailer = "trailer\n<</Size " + std::to_string(nextId_) + "/Root " + rootRef;
  trailer += "/Info " + infoRef + "/ID[" + id + "]";
  // /Prev points back at the old file's cross-reference section, so readers find the old objects
  // through it.
  if (base_) trailer += "/Prev " + std::to_string(base_->lastXref);
  out_->Put(trailer + ">>\nstartxref\n" + std::to_string(start) + "\n%%EOF\n");
}

void PdfBuilder::Commit() {
  if (broken_) throw PdfError("cannot write " + path_ + ": an earlier write failed");
  if (kids_.empty()) {
    // The temporary file is removed and committed_ is set so the destructor has nothing left to
    // do; the path is not touched.
    Abandon();
    committed_ = true;
    return;
  }
  try {
    std::string kids;
    for (int kid : kids_) kids += Ref(kid) + " ";
    int total = PagesAdded();
    std::string rootRef, id;
    const PdfDocumentFacts facts = DocumentFacts();
    const std::string archiveKeys = PutArchiveObjects(facts);
    if (base_) {
      // A new page-tree root over the old root and the new pages; the old root and the
      // catalog are written again, pointing at it.
      total += base_->pageCount;
      PutObject(pagesId_, "<</Type/Pages/Kids[" + Ref(base_->pagesId, base_->pagesGen) + " " + kids + "]/Count " +
                              std::to_string(total) + ">>");
      PutObject(base_->pagesId, base_->pagesOpen + "/Parent " + Ref(pagesId_) + ">>", base_->pagesGen);
      PutObject(base_->catalogId, base_->catalogOpen + "/Pages " + Ref(pagesId_) + archiveKeys + ">>",
                base_->catalogGen);
      rootRef = Ref(base_->catalogId, base_->catalogGen);
    } else {
      PutObject(pagesId_, "<</Type/Pages/Kids[" + kids + "]/Count " + std::to_string(total) + ">>");
      PutObject(catalogId_, "<</Type/Catalog/Pages " + Ref(pagesId_) + archiveKeys + ">>");
      rootRef = Ref(catalogId_);
    }
    // The file identifier: its first half stays the document's own through updates.
    const std::string newId = "<" + stamps_.documentId() + ">";
    // For an update, the old first half is kept and the second half is new.
    id = (base_ && !base_->firstId.empty() ? base_->firstId : newId) + newId;
    // The old info dictionary's other entries are kept ahead of the new ones.
    PutObject(infoId_, (base_ && !base_->infoOpen.empty() ? base_->infoOpen : "<<") + PdfInfoEntries(facts) + ">>");
    WriteCrossReference(rootRef, Ref(infoId_), id);
    out_->Flush();
    const int fd = fd_;
    // fd_ is cleared before close, so a later Abandon does not close it a second time.
    fd_ = -1;
    // A failing close can mean written data was lost, so it is an error here.
    if (::close(fd) != 0) ThrowSystemError("cannot write", path_, errno);
    // Reading the file back catches a document that its writer thought complete but that a reader
    // cannot walk.
    const int pages = CountPdfPages(temporary_, true);
    if (pages != total)
      throw PdfError("the PDF written for " + path_ + " holds " + std::to_string(pages) + " pages, not " +
                     std::to_string(total));
    // On the same file system, rename swaps the path to the new file in one step.
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) ThrowSystemError("cannot write", path_, errno);
    committed_ = true;
  } catch (...) {
    broken_ = true;
    Abandon();
    throw;
  }
}

void PdfBuilder::Abandon() {
  // Clearing fd_ and temporary_ lets Abandon run twice harmlessly, once from Commit and again from
  // the destructor.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace folvex::pdf
