#pragma once
// What makes a PDF one an archive keeps (PDF/A-2, level B): the document information
// repeated as XMP metadata that names the PDF/A part and level, and an sRGB output intent
// with its ICC profile, so that every page's colours mean the same thing in years.
#include <ctime>
#include <optional>
#include <string>

namespace folvex::pdf {

// The document information both as /Info and as XMP: every text is UTF-8, an empty one
// is left out of both.
struct PdfDocumentFacts {
  std::string title, author, subject, keywords, creator, producer;
  // The dates as /Info writes them ("D:20260101000000+00'00'"), empty when unknown.
  std::string creationDate, modDate;
};

// A date as /Info writes it, in local time with its offset from UTC: D:YYYYMMDDHHmmSS+HH'mm'.
std::string PdfInfoDate(std::time_t when);
// The same moment as XMP writes it (YYYY-MM-DDThh:mm:ss+hh:mm), from an /Info date; a date
// that gives only its first parts keeps only those. Empty when the text is no such date.
std::string XmpDateOf(const std::string& pdfDate);

// The XMP packet of a PDF/A-2b document with these facts (its dates must be ones
// XmpDateOf reads).
std::string PdfArchiveXmp(const PdfDocumentFacts& facts);

// The /Info dictionary of these facts, as PDF text.
std::string PdfInfoEntries(const PdfDocumentFacts& facts);

// The sRGB ICC profile (IEC 61966-2.1) the output intent embeds.
const std::string& SrgbIccProfile();
// The output intent's dictionary, its profile stream given as "n g R".
std::string SrgbOutputIntent(const std::string& profileRef);

}  // namespace folvex::pdf
