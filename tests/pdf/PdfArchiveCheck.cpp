/*
 * Opens a PDF with qpdf and lists every way it breaks the archive rules the tests demand. The
 * rules are a PDF version of at most 1.7, no encryption, a file /ID of two strings, and an XMP
 * packet claiming part 2, conformance B, whose entries match /Info. There must also be a GTS_PDFA1
 * output intent embedding an RGB ICC profile, and no object may hold script, launch, link or
 * transparency entries or a font without an embedded program and a ToUnicode map. An empty result
 * means no problem was found; if qpdf throws, its message is added as one more problem.
 */
#include "tests/pdf/PdfArchiveCheck.h"

#include <qpdf/QPDF.hh>

#include <regex>

namespace folvex::test {

namespace {

// The text of the first element or attribute of that name in the XMP packet, entities
// undone; empty when there is none.
std::string XmpValue(const std::string& xmp, const std::string& name) {
  std::smatch found;
  // The optional rdf:Alt, Seq or Bag wrapper with its rdf:li lets a dc:title written as
  // <dc:title><rdf:Alt><rdf:li xml:lang="x-default">Job 7</rdf:li> give "Job 7"; the capture stops
  // at the next '<'.
  const std::regex element("<" + name + ">(?:\\s*<rdf:(?:Alt|Seq|Bag)>\\s*<rdf:li[^>]*>)?([^<]*)<");
  // The fallback finds the same name written as an attribute, such as pdfaid:part="2".
  const std::regex attribute(name + "=\"([^\"]*)\"");
  if (!std::regex_search(xmp, found, element) && !std::regex_search(xmp, found, attribute)) return "";
  std::string text = found[1];
  // &amp; is undone last, so "&amp;lt;" gives "&lt;" and not "<".
  for (const auto& [entity, character] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}})
    for (size_t at; (at = text.find(entity)) != std::string::npos;) text.replace(at, std::string(entity).size(), character);
  return text;
}

// An /Info date to the second (D:YYYYMMDDHHmmSS, with Z, +HH'mm' or no zone) as XMP
// writes it; empty for any other form.
std::string AsXmpDate(const std::string& pdfDate) {
  std::smatch d;
  // Seconds are required; the zone may be Z or a sign with hours and minutes, with the closing
  // apostrophe optional.
  const std::regex full(R"(D:(\d{4})(\d\d)(\d\d)(\d\d)(\d\d)(\d\d)(?:(Z)|([+-])(\d\d)'(\d\d)'?)?)");
  if (!std::regex_match(pdfDate, d, full)) return "";
  // D:YYYYMMDDHHmmSS+01'00' becomes YYYY-MM-DDTHH:mm:SS+01:00, Z stays Z, and no zone adds
  // nothing.
  const std::string zone = d[7].matched ? "Z" : d[8].matched ? d[8].str() + d[9].str() + ":" + d[10].str() : "";
  return d[1].str() + "-" + d[2].str() + "-" + d[3].str() + "T" + d[4].str() + ":" + d[5].str() + ":" + d[6].str() +
         zone;
}

void CheckMetadata(QPDF& pdf, std::vector<std::string>& problems) {
  QPDFObjectHandle catalog = pdf.getRoot();
  QPDFObjectHandle metadata = catalog.getKey("/Metadata");
  // Without the stream none of the XMP comparisons can be made, so this one problem ends the
  // metadata check.
  if (!metadata.isStream()) return problems.push_back("no XMP metadata stream in the catalog");
  const auto data = metadata.getStreamData(qpdf_dl_all);
  const std::string xmp(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
  if (XmpValue(xmp, "pdfaid:part") != "2") problems.push_back("XMP pdfaid:part is not 2");
  if (XmpValue(xmp, "pdfaid:conformance") != "B") problems.push_back("XMP pdfaid:conformance is not B");
  QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
  // Empty when there is no /Info dictionary or the key is not a string; string values are read as
  // UTF-8.
  const auto text = [&](const char* key) {
    QPDFObjectHandle value = info.isDictionary() ? info.getKey(key) : QPDFObjectHandle::newNull();
    return value.isString() ? value.getUTF8Value() : std::string();
  };
  const struct {
    const char* key;
    const char* xmpName;
    bool date;
  } pairs[] = {{"/Title", "dc:title", false},
               {"/Author", "dc:creator", false},
               {"/Subject", "dc:description", false},
               {"/Keywords", "pdf:Keywords", false},
               {"/Creator", "xmp:CreatorTool", false},
               {"/Producer", "pdf:Producer", false},
               {"/CreationDate", "xmp:CreateDate", true},
               {"/ModDate", "xmp:ModifyDate", true}};
  for (const auto& pair : pairs) {
    // A key missing from both /Info and XMP compares "" with "" and passes; a key present on only
    // one side is a problem.
    const std::string inInfo = pair.date && !text(pair.key).empty() ? AsXmpDate(text(pair.key)) : text(pair.key);
    // A date that is present but not in the full form is reported once as such, and is not also
    // compared.
    if (pair.date && !text(pair.key).empty() && inInfo.empty())
      problems.push_back(std::string("/Info ") + pair.key + " is not a full date: " + text(pair.key));
    else if (inInfo != XmpValue(xmp, pair.xmpName))
      problems.push_back(std::string("/Info ") + pair.key + " \"" + inInfo + "\" differs from XMP " + pair.xmpName +
                         " \"" + XmpValue(xmp, pair.xmpName) + "\"");
  }
}

void CheckOutputIntent(QPDF& pdf, std::vector<std::string>& problems) {
  QPDFObjectHandle intents = pdf.getRoot().getKey("/OutputIntents");
  if (intents.isArray())
    for (QPDFObjectHandle intent : intents.aitems()) {
      // Only the first GTS_PDFA1 intent is checked; the others are ignored.
      if (!intent.isDictionary() || !intent.getKey("/S").isNameAndEquals("/GTS_PDFA1")) continue;
      QPDFObjectHandle profile = intent.getKey("/DestOutputProfile");
      if (!profile.isStream()) return problems.push_back("the output intent embeds no ICC profile");
      const auto data = profile.getStreamData(qpdf_dl_all);
      const std::string icc(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
      // The ICC header must be at least 128 bytes long, with the colour space "RGB " at offset 16
      // and the signature "acsp" at offset 36.
      if (!profile.getDict().getKey("/N").isInteger() || profile.getDict().getKey("/N").getIntValue() != 3 ||
          icc.size() < 128 || icc.substr(16, 4) != "RGB " || icc.substr(36, 4) != "acsp")
        problems.push_back("the output intent's profile is not an RGB ICC profile with /N 3");
      return;
    }
  // Reached only when no intent has the subtype GTS_PDFA1, including when /OutputIntents is
  // missing or is not an array.
  problems.push_back("no GTS_PDFA1 output intent");
}

bool Embedded(QPDFObjectHandle font) {
  // A Type0 font counts as embedded only when it has exactly one descendant and that descendant is
  // embedded.
  if (font.getKey("/Subtype").isNameAndEquals("/Type0")) {
    QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
    return descendants.isArray() && descendants.getArrayNItems() == 1 && Embedded(descendants.getArrayItem(0));
  }
  if (font.getKey("/Subtype").isNameAndEquals("/Type3")) return true;  // its glyphs are in the file
  QPDFObjectHandle descriptor = font.getKey("/FontDescriptor");
  // Any other font needs a font program in its descriptor under one of the three FontFile keys.
  return descriptor.isDictionary() &&
         (descriptor.hasKey("/FontFile") || descriptor.hasKey("/FontFile2") || descriptor.hasKey("/FontFile3"));
}

// The forbidden entries of an object and of the dictionaries and arrays written inside it
// (a stream's own dictionary included); objects it refers to are checked on their own.
void CheckObject(QPDFObjectHandle object, const std::string& where, std::vector<std::string>& problems) {
  if (object.isArray()) {
    for (QPDFObjectHandle item : object.aitems())
      if (!item.isIndirect()) CheckObject(item, where, problems);
    return;
  }
  QPDFObjectHandle dict = object.isStream() ? object.getDict() : object;
  if (!dict.isDictionary()) return;
  for (const auto& [key, value] : dict.ditems())
    if (!value.isIndirect()) CheckObject(value, where, problems);
  // /SMask is allowed only as the name /None, which means no soft mask.
  for (const char* key : {"/JS", "/JavaScript", "/AA", "/SMask", "/F"}) {
    // /F names an external file only on a stream; elsewhere it is, for example, an
    // annotation's flags.
    if (std::string(key) == "/F" && !object.isStream()) continue;
    if (dict.hasKey(key) && !(std::string(key) == "/SMask" && dict.getKey(key).isNameAndEquals("/None")))
      problems.push_back(std::string(key) + where);
  }
  QPDFObjectHandle kind = dict.getKey("/S");
  // /S /Transparency marks a transparency group; the other three are action types.
  for (const char* action : {"/JavaScript", "/Launch", "/URI", "/Transparency"})
    if (kind.isNameAndEquals(action)) problems.push_back(std::string("/S ") + action + where);
  // CID fonts are checked through the Type0 font that holds them, which carries the ToUnicode map.
  if (dict.getKey("/Type").isNameAndEquals("/Font") && !dict.getKey("/Subtype").isNameAndEquals("/CIDFontType0") &&
      !dict.getKey("/Subtype").isNameAndEquals("/CIDFontType2")) {
    if (!Embedded(dict)) problems.push_back("a font not embedded" + where);
    if (!dict.hasKey("/ToUnicode")) problems.push_back("a font without ToUnicode" + where);
  }
}

}  // namespace

std::vector<std::string> PdfArchiveProblems(const std::string& path) {
  std::vector<std::string> problems;
  try {
    QPDF pdf;
    pdf.processFile(path.c_str());
    const std::string version = pdf.getPDFVersion();
    // Only "1.0" to "1.7" pass; "2.0" fails, and so does any other form.
    if (version.size() != 3 || version[0] != '1' || version[1] != '.' || version[2] > '7')
      problems.push_back("PDF version " + version + " is past 1.7");
    if (pdf.isEncrypted()) problems.push_back("the file is encrypted");
    QPDFObjectHandle id = pdf.getTrailer().getKey("/ID");
    if (!id.isArray() || id.getArrayNItems() != 2 || !id.getArrayItem(0).isString() || !id.getArrayItem(1).isString())
      problems.push_back("no file /ID of two strings");
    CheckMetadata(pdf, problems);
    CheckOutputIntent(pdf, problems);
    // The trailer is checked separately under its own label, as it is not walked as one of the
    // file's objects here.
    CheckObject(pdf.getTrailer(), " in the trailer", problems);
    // Each problem names its object by the object's unparse text, so a failure message shows where
    // it is.
    for (QPDFObjectHandle object : pdf.getAllObjects()) CheckObject(object, " in object " + object.unparse(), problems);
  } catch (const std::exception& e) {
    // Problems found before the exception are kept, and the exception's text is added after them.
    problems.push_back(std::string("qpdf cannot read it: ") + e.what());
  }
  return problems;
}

}  // namespace folvex::test
