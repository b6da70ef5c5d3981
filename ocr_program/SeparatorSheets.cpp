#include "ocr_program/SeparatorSheets.h"

#include <array>
#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace folvex::ocr_program {

namespace {

constexpr std::array<const char*, 4> kPhrase = {"END", "OF", "SCAN", "JOB"};
// Words beside the phrases that a separator sheet may still hold: a printer's header or
// specks of dust read as letters.
constexpr size_t kMostOtherWords = 3;
// A page with more words than this is no separator sheet at any turn: three phrases
// read upside down come to about a dozen garbage words.
constexpr size_t kMostWordsOfSparsePage = 24;

struct Token {
  std::string letters;  // upper-case letters and digits only
  int line = 0;
};

// The page's words as letters and digits in upper case; words that are only punctuation
// (specks read as "|", "." or "-") are left out.
std::vector<Token> TokensOf(const PageText& text) {
  std::vector<Token> tokens;
  for (const Word& word : text.words) {
    Token token{"", word.line};
    for (const char c : word.text)
      if (std::isalnum(static_cast<unsigned char>(c)))
        token.letters += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!token.letters.empty()) tokens.push_back(std::move(token));
  }
  return tokens;
}

// A word of the phrase read with at most one letter wrong ("J0B", "SCAM"); the two-letter
// "OF" must be read right.
bool Matches(const std::string& read, const char* wanted) {
  const std::string word(wanted);
  if (read.size() != word.size()) return false;
  int wrong = 0;
  for (size_t i = 0; i < word.size(); ++i) wrong += read[i] != word[i];
  return wrong == 0 || (wrong == 1 && word.size() >= 3);
}

bool PhraseAt(const std::vector<Token>& tokens, size_t at) {
  if (at + kPhrase.size() > tokens.size()) return false;
  for (size_t k = 0; k < kPhrase.size(); ++k)
    if (!Matches(tokens[at + k].letters, kPhrase[k])) return false;
  return true;
}

}  // namespace

bool IsSeparatorSheet(const PageText& text) {
  const std::vector<Token> tokens = TokensOf(text);
  std::vector<bool> inPhrase(tokens.size(), false);
  std::set<int> phraseLines;
  int phrases = 0;
  for (size_t at = 0; at < tokens.size();) {
    if (!PhraseAt(tokens, at)) {
      ++at;
      continue;
    }
    ++phrases;
    for (size_t k = 0; k < kPhrase.size(); ++k, ++at) {
      inPhrase[at] = true;
      phraseLines.insert(tokens[at].line);
    }
  }
  if (phrases == 0) return false;
  size_t others = 0;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (inPhrase[i]) continue;
    // A word on a line of the phrase: the phrase is quoted inside a sentence.
    if (phraseLines.count(tokens[i].line) != 0) return false;
    ++others;
  }
  return others <= kMostOtherWords;
}

bool MayBeSeparatorSheet(const PageText& text) { return TokensOf(text).size() <= kMostWordsOfSparsePage; }

PageText SeparatorReading(Recogniser& recogniser, Pix* page, PageText asRead) {
  if (IsSeparatorSheet(asRead) || !MayBeSeparatorSheet(asRead)) return asRead;
  for (const int extra : {2, 1, 3}) {
    PageText turned = recogniser.ReadTurned(page, (asRead.quarterTurns + extra) % 4);
    if (IsSeparatorSheet(turned)) return turned;
  }
  return asRead;
}

}  // namespace folvex::ocr_program
