#pragma once
// Text recognition of a page with Tesseract: the page's orientation (when asked) and its
// words with their boxes.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ocr_program/PageRaster.h"

namespace tesseract {
class TessBaseAPI;
}

namespace folvex::ocr_program {

// A failure of the recogniser itself (language data missing, a page it refuses).
class RecognitionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Word {
  std::string text;  // UTF-8
  // The box in pixels of the upright page, top left inclusive, bottom right exclusive.
  int left = 0, top = 0, right = 0, bottom = 0;
  int line = 0;  // the text line it stands in, counted over the page
  // The baseline the word stands on, as its y at the box's left and right edges,
  // and the height of its text line from ascenders to descenders (the text's size); a
  // lineHeight of 0 means neither is known.
  double baseLeft = 0, baseRight = 0;
  double lineHeight = 0;
};

struct PageText {
  // Quarter turns clockwise that made the page as stored upright (0 to 3).
  int quarterTurns = 0;
  std::vector<Word> words;
  int confidence = 0;  // Tesseract's mean confidence in the words, 0 to 100
};

// Tesseract's language for the ticket's language ("English" eng, "French" fra), letter
// case ignored; empty for any other.
std::string TesseractLanguage(const std::string& ticketLanguage);

// Tesseract's language for a language the service or the command line is started with:
// its English name ("German" deu, letter case ignored) or Tesseract's own code of it
// ("deu", "chi_sim"); empty for anything else. Whether its data is installed shows when
// a Recogniser is made for it.
std::string InstalledLanguage(const std::string& name);

class Recogniser {
 public:
  // language: Tesseract's code ("eng", "fra"). Throws RecognitionError when its data
  // cannot be loaded.
  explicit Recogniser(const std::string& language);
  ~Recogniser();
  Recogniser(const Recogniser&) = delete;
  Recogniser& operator=(const Recogniser&) = delete;

  // The words of the page; with autoRotate the page is turned upright by the orientation
  // Tesseract detects (left as it is when it is not sure), looked for only when the page
  // does not read well as it lies.
  PageText Read(Pix* page, bool autoRotate);
  // The words of the page turned quarterTurns times clockwise before reading.
  PageText ReadTurned(Pix* page, int quarterTurns);

 private:
  int QuarterTurnsToUpright(Pix* page);

  std::unique_ptr<tesseract::TessBaseAPI> api_;
  std::unique_ptr<tesseract::TessBaseAPI> orientation_;  // loaded on first use
};

}  // namespace folvex::ocr_program
