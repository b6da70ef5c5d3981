#include "ocr_program/Recogniser.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <utility>

#include "base/Text.h"

namespace folvex::ocr_program {

namespace {

// Below this confidence Tesseract's orientation guess is no better than chance on a page
// with little text; such a page keeps the orientation it was scanned in.
constexpr float kLeastOrientationConfidence = 2.0f;

// A page read as it lies is taken as upright, without looking for its turn (which costs
// about as much as reading it), when it gives this many words read this surely, lying
// along its lines: text read upside down or sideways gives fewer, doubtful words, and
// the words of a sideways page (read as a column) stand taller than wide.
constexpr size_t kLeastWordsOfUprightPage = 20;
constexpr int kLeastConfidenceOfUprightPage = 75;
constexpr size_t kLettersOfALongWord = 4;

bool ReadsUpright(const PageText& text) {
  if (text.words.size() < kLeastWordsOfUprightPage || text.confidence < kLeastConfidenceOfUprightPage) return false;
  size_t lying = 0, standing = 0;
  for (const Word& word : text.words) {
    if (word.text.size() < kLettersOfALongWord) continue;
    (word.right - word.left > word.bottom - word.top ? lying : standing)++;
  }
  return lying > 4 * standing;
}

std::unique_ptr<tesseract::TessBaseAPI> Loaded(const std::string& language) {
  auto api = std::make_unique<tesseract::TessBaseAPI>();
  if (api->Init(nullptr, language.c_str(), tesseract::OEM_LSTM_ONLY) != 0)
    throw RecognitionError("the recognition data for '" + language + "' cannot be loaded (install tesseract-ocr-" +
                           language + ")");
  // No files beside the pages, nothing on the terminal.
  api->SetVariable("debug_file", "/dev/null");
  return api;
}

// The word's baseline and its line's height as Tesseract measured them; left unknown
// where it has no baseline for the word.
void StandOnBaseline(const tesseract::ResultIterator& it, Word& word) {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!it.Baseline(tesseract::RIL_WORD, &x1, &y1, &x2, &y2) || x2 == x1) return;
  float height = 0, descenders = 0, ascenders = 0;
  it.RowAttributes(&height, &descenders, &ascenders);
  if (height <= 0) return;
  const double slope = double(y2 - y1) / (x2 - x1);
  word.baseLeft = y1 + slope * (word.left - x1);
  word.baseRight = y1 + slope * (word.right - x1);
  word.lineHeight = height;
}

}  // namespace

std::string TesseractLanguage(const std::string& ticketLanguage) {
  if (base::EqualsIgnoreCase(ticketLanguage, "English")) return "eng";
  if (base::EqualsIgnoreCase(ticketLanguage, "French")) return "fra";
  return "";
}

std::string InstalledLanguage(const std::string& name) {
  static const std::pair<const char*, const char*> kNames[] = {
      {"English", "eng"},   {"French", "fra"},     {"German", "deu"}, {"Spanish", "spa"}, {"Italian", "ita"},
      {"Dutch", "nld"},     {"Portuguese", "por"}, {"Polish", "pol"}, {"Swedish", "swe"}, {"Danish", "dan"},
      {"Norwegian", "nor"}, {"Finnish", "fin"},    {"Czech", "ces"}};
  for (const auto& [english, code] : kNames)
    if (base::EqualsIgnoreCase(name, english)) return code;
  // A code names a file of the recognition data: lower-case letters and "_" only.
  const bool code = name.size() >= 3 && name.size() <= 16 &&
                    std::all_of(name.begin(), name.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; });
  return code ? name : "";
}

Recogniser::Recogniser(const std::string& language) : api_(Loaded(language)) {
  api_->SetPageSegMode(tesseract::PSM_AUTO);
}

Recogniser::~Recogniser() {
  if (api_) api_->End();
  if (orientation_) orientation_->End();
}

int Recogniser::QuarterTurnsToUpright(Pix* page) {
  if (!orientation_) {
    orientation_ = Loaded("osd");
    orientation_->SetPageSegMode(tesseract::PSM_OSD_ONLY);
  }
  orientation_->SetImage(page);
  int degrees = 0;
  float confidence = 0, scriptConfidence = 0;
  const char* script = nullptr;
  const bool found = orientation_->DetectOrientationScript(&degrees, &confidence, &script, &scriptConfidence);
  orientation_->Clear();
  if (!found || confidence < kLeastOrientationConfidence) return 0;
  // The page as stored is turned clockwise by degrees: turning it back is the rest of a
  // whole turn, clockwise.
  return ((360 - degrees) / 90) % 4;
}

PageText Recogniser::Read(Pix* page, bool autoRotate) {
  PageText asItLies = ReadTurned(page, 0);
  if (!autoRotate || ReadsUpright(asItLies)) return asItLies;
  const int quarterTurns = QuarterTurnsToUpright(page);
  return quarterTurns == 0 ? asItLies : ReadTurned(page, quarterTurns);
}

PageText Recogniser::ReadTurned(Pix* page, int quarterTurns) {
  PageText text;
  text.quarterTurns = ((quarterTurns % 4) + 4) % 4;
  PixPtr turned;
  if (text.quarterTurns != 0) {
    turned.reset(pixRotateOrth(page, text.quarterTurns));
    if (!turned) throw RecognitionError("the page cannot be turned upright: not enough memory");
    page = turned.get();
  }
  api_->SetImage(page);
  const int dpi = pixGetXRes(page);
  if (dpi > 0) api_->SetSourceResolution(dpi);
  if (api_->Recognize(nullptr) != 0) {
    api_->Clear();
    throw RecognitionError("Tesseract could not read the page");
  }
  std::unique_ptr<tesseract::ResultIterator> it(api_->GetIterator());
  int line = 0;
  if (it) {
    do {
      if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) ++line;
      if (it->Empty(tesseract::RIL_WORD)) continue;
      std::unique_ptr<char[]> utf8(it->GetUTF8Text(tesseract::RIL_WORD));
      Word word;
      if (!utf8 || !it->BoundingBox(tesseract::RIL_WORD, &word.left, &word.top, &word.right, &word.bottom)) continue;
      word.text = utf8.get();
      word.line = line;
      StandOnBaseline(*it, word);
      if (base::Trim(word.text).empty() || word.right <= word.left || word.bottom <= word.top) continue;
      text.words.push_back(std::move(word));
    } while (it->Next(tesseract::RIL_WORD));
  }
  text.confidence = api_->MeanTextConf();
  api_->Clear();
  return text;
}

}  // namespace folvex::ocr_program
