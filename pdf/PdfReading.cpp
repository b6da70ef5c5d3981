/*
 * Opens PDF files with qpdf through PdfFileSource, with no recovery and no printed warnings.
 * CountPdfPages counts the pages. ReadUpdateBase gathers what an appended update needs: the
 * trailer, the catalog, the page-tree root, the information dictionary and /ID, with the last
 * startxref offset read from the raw file tail. Any exception other than PdfError is rethrown as a
 * PdfError that names the path.
 */
#include "pdf/PdfReading.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <cstdlib>
#include <fstream>

#include "pdf/PdfError.h"
#include "pdf/PdfFileSource.h"

namespace folvex::pdf {

namespace {

void Open(QPDF& pdf, const std::string& path) {
  pdf.setSuppressWarnings(true);
  // Without recovery, a damaged file throws here instead of being silently repaired.
  pdf.setAttemptRecovery(false);
  pdf.processInputSource(std::make_shared<PdfFileSource>(path));
}

// The dictionary without keys, as text without its closing ">>".
std::string OpenDictionary(QPDFObjectHandle dictionary, std::initializer_list<const char*> keys) {
  // The removals act on a copy, so the document's own dictionary keeps its keys.
  QPDFObjectHandle copy = dictionary.shallowCopy();
  for (const char* key : keys) copy.removeKey(key);
  std::string text = copy.unparse();
  // unparse ends in ">>". Dropping those two characters leaves the dictionary open so the update
  // can append its own keys.
  return text.substr(0, text.size() - 2);
}

// The offset after the last "startxref" of the file.
uint64_t LastXrefOffset(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = in.tellg();
  // Only the last 1024 bytes are searched. rfind takes the last startxref among them, which is the
  // newest if the file has earlier updates.
  const std::streamoff tail = std::min<std::streamoff>(size, 1024);
  std::string text(static_cast<size_t>(tail), '\0');
  in.seekg(size - tail);
  in.read(text.data(), tail);
  const size_t at = text.rfind("startxref");
  if (!in || at == std::string::npos) throw PdfError("cannot add pages to " + path + ": no startxref at its end");
  // Adding 9 skips the word "startxref", and strtoull skips the whitespace before the digits. For
  // example, "startxref\n1234\n%%EOF" gives 1234.
  return std::strtoull(text.c_str() + at + 9, nullptr, 10);
}

}  // namespace

int CountPdfPages(const std::string& path, bool strict) {
  try {
    QPDF pdf;
    Open(pdf, path);
    const int count = static_cast<int>(QPDFPageDocumentHelper(pdf).getAllPages().size());
    if (strict && pdf.anyWarnings()) throw PdfError("qpdf warned about " + path);
    return count;
  } catch (const PdfError&) {
    throw;
  } catch (const std::exception& e) {
    throw PdfError("cannot read " + path + " as a PDF: " + e.what());
  }
}

PdfUpdateBase ReadUpdateBase(const std::string& path) {
  try {
    QPDF pdf;
    Open(pdf, path);
    if (pdf.isEncrypted()) throw PdfError("cannot add pages to " + path + ": the PDF is encrypted");
    QPDFObjectHandle trailer = pdf.getTrailer();
    QPDFObjectHandle catalog = trailer.getKey("/Root");
    QPDFObjectHandle pages = catalog.getKey("/Pages");
    // The update refers to the catalog and the page-tree root by object number, so both must be
    // indirect objects.
    if (!catalog.isIndirect() || !pages.isIndirect() || !pages.isDictionary())
      throw PdfError("cannot add pages to " + path + ": no page tree");
    PdfUpdateBase base;
    base.lastXref = LastXrefOffset(path);
    base.size = trailer.getKey("/Size").getIntValueAsInt();
    base.pageCount = static_cast<int>(QPDFPageDocumentHelper(pdf).getAllPages().size());
    base.catalogId = catalog.getObjectID();
    base.catalogGen = catalog.getGeneration();
    base.pagesId = pages.getObjectID();
    base.pagesGen = pages.getGeneration();
    base.catalogOpen = OpenDictionary(catalog, {"/Pages", "/Metadata"});
    base.hasOutputIntents = catalog.hasKey("/OutputIntents");
    base.pagesOpen = OpenDictionary(pages, {"/Parent"});
    if (QPDFObjectHandle info = trailer.getKey("/Info"); info.isDictionary()) {
      const auto text = [&](const char* key) {
        QPDFObjectHandle value = info.getKey(key);
        // A missing or non-string entry reads as empty text.
        return value.isString() ? value.getUTF8Value() : std::string();
      };
      base.facts = {text("/Title"),    text("/Author"),   text("/Subject"),      text("/Keywords"),
                    text("/Creator"),  text("/Producer"), text("/CreationDate"), ""};
      // A creation date that XMP cannot state is left out rather than left unmatched.
      if (XmpDateOf(base.facts.creationDate).empty()) base.facts.creationDate.clear();
      base.infoOpen = OpenDictionary(info, {"/Title", "/Author", "/Subject", "/Keywords", "/Creator", "/Producer",
                                            "/CreationDate", "/ModDate"});
    }
    // An /ID that is not a two-item array leaves firstId empty.
    if (QPDFObjectHandle id = trailer.getKey("/ID"); id.isArray() && id.getArrayNItems() == 2)
      base.firstId = id.getArrayItem(0).unparse();
    return base;
  } catch (const PdfError&) {
    throw;
  } catch (const std::exception& e) {
    throw PdfError("cannot add pages to " + path + ": " + e.what());
  }
}

}  // namespace folvex::pdf
