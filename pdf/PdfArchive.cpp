/*
 * Produces the PDF/A-2b metadata of a document: an XMP packet, the matching Info dictionary
 * entries, and the sRGB output intent with its ICC profile. PdfArchiveXmp and PdfInfoEntries read
 * the same PdfDocumentFacts, so both carry the same values. Info dates are in PDF form, as
 * PdfInfoDate writes them, and XmpDateOf rewrites them in XMP form for the packet.
 */
#include "pdf/PdfArchive.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "pdf/SrgbProfileData.h"

namespace folvex::pdf {

namespace {

// Text as XML character data: markup escaped, and the control characters XML 1.0 cannot
// hold at all left out.
std::string XmlText(const std::string& text) {
  // Bytes from 0x80 up pass unchanged, so UTF-8 survives. Quotes need no escaping in element
  // content.
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (byte >= 0x20 || c == '\t' || c == '\n' || c == '\r')
      out += c;
  }
  return out;
}

std::string Language(const std::string& name, const std::string& value) {
  return "<" + name + "><rdf:Alt><rdf:li xml:lang=\"x-default\">" + XmlText(value) + "</rdf:li></rdf:Alt></" + name +
         ">\n";
}

std::string Simple(const std::string& name, const std::string& value) {
  return "<" + name + ">" + XmlText(value) + "</" + name + ">\n";
}

// Returns false when the run reaches past the end, so a short string is never read out of range.
bool Digits(const std::string& text, size_t at, size_t count) {
  if (at + count > text.size()) return false;
  for (size_t i = at; i < at + count; ++i)
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

}  // namespace

std::string PdfInfoDate(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[32];
  std::strftime(text, sizeof text, "D:%Y%m%d%H%M%S", &local);
  // tm_gmtoff is seconds east of UTC: -18000 gives 300 minutes, written as -05'00'.
  const long offset = local.tm_gmtoff;
  const int minutes = static_cast<int>(std::labs(offset) / 60 % (24 * 60));
  char zone[16];
  std::snprintf(zone, sizeof zone, "%c%02d'%02d'", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
  return text + std::string(zone);
}

std::string XmpDateOf(const std::string& pdfDate) {
  // The D: prefix is optional. The pattern YYYYMMDDHHmmSS+hh'mm' becomes
  // YYYY-MM-DDTHH:mm:SS+hh:mm, and any malformed part gives an empty string.
  size_t at = pdfDate.rfind("D:", 0) == 0 ? 2 : 0;
  if (!Digits(pdfDate, at, 4)) return "";
  std::string xmp = pdfDate.substr(at, 4);
  at += 4;
  // Month and day, then the time: each part only when the ones before it are there.
  for (const char* separator : {"-", "-"}) {
    // A string that ends after the year or month stops there, so YYYYMM gives YYYY-MM. Anything
    // else that is not two digits is refused.
    if (!Digits(pdfDate, at, 2)) return at == pdfDate.size() ? xmp : "";
    xmp += separator + pdfDate.substr(at, 2);
    at += 2;
  }
  if (at == pdfDate.size()) return xmp;
  if (!Digits(pdfDate, at, 2)) return "";
  xmp += "T" + pdfDate.substr(at, 2) + ":";
  at += 2;
  // XMP needs minutes, so missing minutes become 00; seconds are added only when present.
  xmp += Digits(pdfDate, at, 2) ? pdfDate.substr(at, 2) : "00";
  if (Digits(pdfDate, at, 2)) at += 2;
  if (Digits(pdfDate, at, 2)) {
    xmp += ":" + pdfDate.substr(at, 2);
    at += 2;
  }
  if (at == pdfDate.size()) return xmp;
  const char sign = pdfDate[at++];
  // Z is accepted alone or with a zero offset; Z with any other offset is refused.
  if (sign == 'Z') return at == pdfDate.size() || pdfDate.substr(at) == "00'00'" || pdfDate.substr(at) == "00'00"
                              ? xmp + "Z"
                              : "";
  if ((sign != '+' && sign != '-') || !Digits(pdfDate, at, 2)) return "";
  const std::string hours = pdfDate.substr(at, 2);
  at += 2;
  // The apostrophes after the hours and minutes are each optional. +05'30', +0530 and +05 are all
  // read, the last as +05:00.
  if (at < pdfDate.size() && pdfDate[at] == '\'') ++at;
  std::string minutes = "00";
  if (Digits(pdfDate, at, 2)) {
    minutes = pdfDate.substr(at, 2);
    at += 2;
  }
  if (at < pdfDate.size() && pdfDate[at] == '\'') ++at;
  if (at != pdfDate.size()) return "";
  return xmp + sign + hours + ":" + minutes;
}

std::string PdfArchiveXmp(const PdfDocumentFacts& facts) {
  std::string about;
  // Only facts with a value get an element. Title and subject are language alternatives, and the
  // author is a one-item sequence.
  if (!facts.title.empty()) about += Language("dc:title", facts.title);
  if (!facts.author.empty()) about += "<dc:creator><rdf:Seq><rdf:li>" + XmlText(facts.author) + "</rdf:li></rdf:Seq></dc:creator>\n";
  if (!facts.subject.empty()) about += Language("dc:description", facts.subject);
  if (!facts.keywords.empty()) about += Simple("pdf:Keywords", facts.keywords);
  if (!facts.producer.empty()) about += Simple("pdf:Producer", facts.producer);
  if (!facts.creator.empty()) about += Simple("xmp:CreatorTool", facts.creator);
  if (!facts.creationDate.empty()) about += Simple("xmp:CreateDate", XmpDateOf(facts.creationDate));
  if (!facts.modDate.empty()) {
    // The modification date also serves as the metadata date.
    about += Simple("xmp:ModifyDate", XmpDateOf(facts.modDate));
    about += Simple("xmp:MetadataDate", XmpDateOf(facts.modDate));
  }
  return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
         "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
         "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\""
         " xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\""
         " xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
         "<pdfaid:part>2</pdfaid:part>\n<pdfaid:conformance>B</pdfaid:conformance>\n"
         "<dc:format>application/pdf</dc:format>\n" +
         about +
         "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n"
         "<?xpacket end=\"w\"?>";
}

std::string PdfInfoEntries(const PdfDocumentFacts& facts) {
  std::string info;
  // qpdf turns each value into a PDF string token, written right after its key, so the result is
  // the inside of an Info dictionary. Empty values are left out.
  const auto add = [&](const char* key, const std::string& value) {
    if (!value.empty()) info += std::string(key) + QPDFObjectHandle::newUnicodeString(value).unparse();
  };
  add("/Title", facts.title);
  add("/Author", facts.author);
  add("/Subject", facts.subject);
  add("/Keywords", facts.keywords);
  add("/Creator", facts.creator);
  add("/Producer", facts.producer);
  add("/CreationDate", facts.creationDate);
  add("/ModDate", facts.modDate);
  return info;
}

const std::string& SrgbIccProfile() {
  // Built once on first use from the embedded bytes, and shared by every later caller.
  static const std::string profile(reinterpret_cast<const char*>(kSrgbProfile), sizeof kSrgbProfile);
  return profile;
}

std::string SrgbOutputIntent(const std::string& profileRef) {
  // profileRef is put in unchanged as the DestOutputProfile value, so it must be a reference to
  // the ICC stream object.
  return "<</Type/OutputIntent/S/GTS_PDFA1/OutputConditionIdentifier(sRGB IEC61966-2.1)"
         "/Info(sRGB IEC61966-2.1)/RegistryName(http://www.color.org)/DestOutputProfile " +
         profileRef + ">>";
}

}  // namespace folvex::pdf
