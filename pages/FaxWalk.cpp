#include "pages/FaxWalk.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "pages/PageError.h"

namespace folvex::pages {

namespace {

// Codes are looked up by their next 13 bits, the length of the longest one.
constexpr int kLookBits = 13;

struct CodeWord {
  const char* bits;
  int value;
};

// The run-length codes of horizontal mode. Values below 64 end a run; the make-up values
// (64 and up) add to it and are followed by more codes.
constexpr CodeWord kWhiteCodes[] = {
    {"00110101", 0},     {"000111", 1},       {"0111", 2},         {"1000", 3},         {"1011", 4},
    {"1100", 5},         {"1110", 6},         {"1111", 7},         {"10011", 8},        {"10100", 9},
    {"00111", 10},       {"01000", 11},       {"001000", 12},      {"000011", 13},      {"110100", 14},
    {"110101", 15},      {"101010", 16},      {"101011", 17},      {"0100111", 18},     {"0001100", 19},
    {"0001000", 20},     {"0010111", 21},     {"0000011", 22},     {"0000100", 23},     {"0101000", 24},
    {"0101011", 25},     {"0010011", 26},     {"0100100", 27},     {"0011000", 28},     {"00000010", 29},
    {"00000011", 30},    {"00011010", 31},    {"00011011", 32},    {"00010010", 33},    {"00010011", 34},
    {"00010100", 35},    {"00010101", 36},    {"00010110", 37},    {"00010111", 38},    {"00101000", 39},
    {"00101001", 40},    {"00101010", 41},    {"00101011", 42},    {"00101100", 43},    {"00101101", 44},
    {"00000100", 45},    {"00000101", 46},    {"00001010", 47},    {"00001011", 48},    {"01010010", 49},
    {"01010011", 50},    {"01010100", 51},    {"01010101", 52},    {"00100100", 53},    {"00100101", 54},
    {"01011000", 55},    {"01011001", 56},    {"01011010", 57},    {"01011011", 58},    {"01001010", 59},
    {"01001011", 60},    {"00110010", 61},    {"00110011", 62},    {"00110100", 63},    {"11011", 64},
    {"10010", 128},      {"010111", 192},     {"0110111", 256},    {"00110110", 320},   {"00110111", 384},
    {"01100100", 448},   {"01100101", 512},   {"01101000", 576},   {"01100111", 640},   {"011001100", 704},
    {"011001101", 768},  {"011010010", 832},  {"011010011", 896},  {"011010100", 960},  {"011010101", 1024},
    {"011010110", 1088}, {"011010111", 1152}, {"011011000", 1216}, {"011011001", 1280}, {"011011010", 1344},
    {"011011011", 1408}, {"010011000", 1472}, {"010011001", 1536}, {"010011010", 1600}, {"011000", 1664},
    {"010011011", 1728},
};

constexpr CodeWord kBlackCodes[] = {
    {"0000110111", 0},
    {"010", 1},
    {"11", 2},
    {"10", 3},
    {"011", 4},
    {"0011", 5},
    {"0010", 6},
    {"00011", 7},
    {"000101", 8},
    {"000100", 9},
    {"0000100", 10},
    {"0000101", 11},
    {"0000111", 12},
    {"00000100", 13},
    {"00000111", 14},
    {"000011000", 15},
    {"0000010111", 16},
    {"0000011000", 17},
    {"0000001000", 18},
    {"00001100111", 19},
    {"00001101000", 20},
    {"00001101100", 21},
    {"00000110111", 22},
    {"00000101000", 23},
    {"00000010111", 24},
    {"00000011000", 25},
    {"000011001010", 26},
    {"000011001011", 27},
    {"000011001100", 28},
    {"000011001101", 29},
    {"000001101000", 30},
    {"000001101001", 31},
    {"000001101010", 32},
    {"000001101011", 33},
    {"000011010010", 34},
    {"000011010011", 35},
    {"000011010100", 36},
    {"000011010101", 37},
    {"000011010110", 38},
    {"000011010111", 39},
    {"000001101100", 40},
    {"000001101101", 41},
    {"000011011010", 42},
    {"000011011011", 43},
    {"000001010100", 44},
    {"000001010101", 45},
    {"000001010110", 46},
    {"000001010111", 47},
    {"000001100100", 48},
    {"000001100101", 49},
    {"000001010010", 50},
    {"000001010011", 51},
    {"000000100100", 52},
    {"000000110111", 53},
    {"000000111000", 54},
    {"000000100111", 55},
    {"000000101000", 56},
    {"000001011000", 57},
    {"000001011001", 58},
    {"000000101011", 59},
    {"000000101100", 60},
    {"000001011010", 61},
    {"000001100110", 62},
    {"000001100111", 63},
    {"0000001111", 64},
    {"000011001000", 128},
    {"000011001001", 192},
    {"000001011011", 256},
    {"000000110011", 320},
    {"000000110100", 384},
    {"000000110101", 448},
    {"0000001101100", 512},
    {"0000001101101", 576},
    {"0000001001010", 640},
    {"0000001001011", 704},
    {"0000001001100", 768},
    {"0000001001101", 832},
    {"0000001110010", 896},
    {"0000001110011", 960},
    {"0000001110100", 1024},
    {"0000001110101", 1088},
    {"0000001110110", 1152},
    {"0000001110111", 1216},
    {"0000001010010", 1280},
    {"0000001010011", 1344},
    {"0000001010100", 1408},
    {"0000001010101", 1472},
    {"0000001011010", 1536},
    {"0000001011011", 1600},
    {"0000001100100", 1664},
    {"0000001100101", 1728},
};

// The make-up codes past 1728, the same for both colours.
constexpr CodeWord kExtendedMakeUpCodes[] = {
    {"00000001000", 1792},  {"00000001100", 1856},  {"00000001101", 1920},  {"000000010010", 1984},
    {"000000010011", 2048}, {"000000010100", 2112}, {"000000010101", 2176}, {"000000010110", 2240},
    {"000000010111", 2304}, {"000000011100", 2368}, {"000000011101", 2432}, {"000000011110", 2496},
    {"000000011111", 2560},
};

// The codes of the coding modes. Vertical modes carry their offset from b1.
enum class Mode : uint8_t { kInvalid, kPass, kHorizontal, kVertical, kUncompressed };

// Twelve bits that start with seven zeros, the only code that does; two in a row end the block.
constexpr int kEndOfLineCode = 0x001;
constexpr int kEndOfLineBits = 12;
// Every other mode code is at most seven bits long.
constexpr int kModeBits = 7;

struct ModeWord {
  const char* bits;
  Mode mode;
  int offset;
};

constexpr ModeWord kModeCodes[] = {
    {"1", Mode::kVertical, 0},           {"011", Mode::kVertical, 1},   {"000011", Mode::kVertical, 2},
    {"0000011", Mode::kVertical, 3},     {"010", Mode::kVertical, -1},  {"000010", Mode::kVertical, -2},
    {"0000010", Mode::kVertical, -3},    {"001", Mode::kHorizontal, 0}, {"0001", Mode::kPass, 0},
    {"0000001", Mode::kUncompressed, 0},
};

// Table entries are kept small so that the tables stay in the cache.
struct RunCode {
  uint16_t value = 0;
  uint8_t length = 0;  // 0: no code starts with these bits
};
struct ModeCode {
  Mode mode = Mode::kInvalid;
  int8_t offset = 0;
  uint8_t length = 0;
};

// A table indexed by the next lookBits bits: every index that starts with a code holds it.
template <typename Table, typename Word, typename Entry>
void Fill(Table& table, int lookBits, const Word& word, Entry entry) {
  const int length = static_cast<int>(std::char_traits<char>::length(word.bits));
  int prefix = 0;
  for (int i = 0; i < length; ++i) prefix = prefix * 2 + (word.bits[i] == '1');
  entry.length = static_cast<uint8_t>(length);
  const int first = prefix << (lookBits - length), last = (prefix + 1) << (lookBits - length);
  for (int i = first; i < last; ++i) table[i] = entry;
}

using RunTable = std::array<RunCode, 1 << kLookBits>;
using ModeTable = std::array<ModeCode, 1 << kModeBits>;

template <size_t N>
RunTable MakeRunTable(const CodeWord (&codes)[N]) {
  RunTable table{};
  const auto fill = [&table](const CodeWord& word) {
    Fill(table, kLookBits, word, RunCode{static_cast<uint16_t>(word.value)});
  };
  for (const CodeWord& word : codes) fill(word);
  for (const CodeWord& word : kExtendedMakeUpCodes) fill(word);
  return table;
}

const RunTable kWhiteRuns = MakeRunTable(kWhiteCodes);
const RunTable kBlackRuns = MakeRunTable(kBlackCodes);
const ModeTable kModes = [] {
  ModeTable modes{};
  for (const ModeWord& word : kModeCodes)
    Fill(modes, kModeBits, word, ModeCode{word.mode, static_cast<int8_t>(word.offset)});
  return modes;
}();

// Reads the data bit by bit, the first bit of each byte as the order says; past the end
// it reads zeros, and a code that runs past the end is data that ends early. The next
// bits wait in a word, the first in its highest place, filled a byte at a time.
class BitReader {
 public:
  BitReader(std::string_view data, FaxBitOrder order)
      : data_(reinterpret_cast<const uint8_t*>(data.data())),
        size_(data.size()),
        bits_(uint64_t{data.size()} * 8),
        lowFirst_(order == FaxBitOrder::kLowBitFirst) {
    Fill();
  }

  // The next kLookBits bits, the first in the highest place.
  int Look() const { return static_cast<int>(word_ >> (64 - kLookBits)); }
  // False when fewer than count (at most kLookBits) bits are left.
  bool Skip(int count) {
    if (position_ + count > bits_) return false;
    position_ += count;
    word_ <<= count;
    held_ -= count;
    if (held_ < kLookBits) Fill();
    return true;
  }
  bool AtEnd() const { return position_ >= bits_; }
  // True when every bit left is zero (fill).
  bool RestIsZero() const {
    for (uint64_t bit = position_; bit < bits_; ++bit)
      if ((Byte(bit >> 3) >> (7 - (bit & 7))) & 1) return false;
    return true;
  }
  // Skips zero bits; returns how many.
  uint64_t SkipZeros() {
    const uint64_t start = position_;
    while (!AtEnd() && (word_ >> 63) == 0) Skip(1);
    return position_ - start;
  }

 private:
  void Fill() {
    // Eight bytes at once where the data has them: the bytes past those taken land below
    // the bits held, where the next fill puts the same bits again.
    if (!lowFirst_ && next_ + 8 <= size_) {
      uint64_t chunk = 0;
      std::memcpy(&chunk, data_ + next_, 8);
      word_ |= __builtin_bswap64(chunk) >> held_;
      const int take = (64 - held_) >> 3;
      next_ += static_cast<size_t>(take);
      held_ += 8 * take;
      return;
    }
    for (; held_ <= 56; held_ += 8) word_ |= uint64_t{Byte(next_++)} << (56 - held_);
  }
  uint8_t Byte(size_t index) const {
    if (index >= size_) return 0;
    return lowFirst_ ? Reversed(data_[index]) : data_[index];
  }
  static uint8_t Reversed(uint8_t b) {
    static const std::array<uint8_t, 256> table = [] {
      std::array<uint8_t, 256> t{};
      for (int i = 0; i < 256; ++i)
        for (int bit = 0; bit < 8; ++bit)
          if (i & (1 << bit)) t[i] |= static_cast<uint8_t>(0x80 >> bit);
      return t;
    }();
    return table[b];
  }

  const uint8_t* data_;
  size_t size_;
  uint64_t bits_;
  uint64_t position_ = 0;  // bits taken
  bool lowFirst_;
  uint64_t word_ = 0;  // the bits after position_
  int held_ = 0;       // how many of them are in word_
  size_t next_ = 0;    // the byte that goes into word_ next
};

class StripWalk {
 public:
  StripWalk(std::string_view data, uint32_t width, uint32_t rows, FaxBitOrder order, const std::string& path)
      : bits_(data, order), width_(width), rows_(rows), path_(path) {
    reference_.assign(3, width);  // the white line above the first
  }

  void Run() {
    for (row_ = 0; row_ < rows_; ++row_) {
      WalkRow();
      reference_.swap(coding_);
      reference_.insert(reference_.end(), 3, static_cast<uint32_t>(width_));
    }
    CheckTail();
  }

 private:
  // Changing elements are the positions where a line changes colour, the first to black;
  // the reference line ends with three at width, so that b1 and b2 always exist.
  void WalkRow() {
    coding_.clear();
    int64_t a0 = -1;  // before the first pixel, white
    bool black = false;
    size_t next = 0;  // the first changing element of the reference line right of a0
    while (a0 < width_) {
      while (reference_[next] <= a0) ++next;
      // Changes to black sit at even places: b1 is the first of the colour opposite a0's.
      const size_t b1 = next + ((next & 1) != static_cast<size_t>(black) ? 1 : 0);
      const ModeCode mode = ReadMode();
      switch (mode.mode) {
        case Mode::kPass:
          a0 = reference_[b1 + 1];
          break;
        case Mode::kHorizontal: {
          const int64_t a1 = std::max<int64_t>(a0, 0) + ReadRun(black);
          const int64_t a2 = a1 + ReadRun(!black);
          if (a2 > width_) Refuse("its Group 4 data has a run past the end of row " + std::to_string(row_ + 1));
          Change(a1);
          Change(a2);
          a0 = a2;
          break;
        }
        case Mode::kVertical: {
          const int64_t a1 = int64_t{reference_[b1]} + mode.offset;
          if (a1 > width_) Refuse("its Group 4 data has a change past the end of row " + std::to_string(row_ + 1));
          if (a1 <= a0 || a1 < 0) Refuse("its Group 4 data goes back in row " + std::to_string(row_ + 1));
          Change(a1);
          a0 = a1;
          black = !black;
          break;
        }
        default:
          break;
      }
    }
  }

  ModeCode ReadMode() {
    const int look = bits_.Look();
    const ModeCode code = kModes[look >> (kLookBits - kModeBits)];
    if (code.length == 0) {
      if (look >> (kLookBits - kEndOfLineBits) == kEndOfLineCode) RefuseEnd();
      RefuseCode();
    }
    if (code.mode == Mode::kUncompressed)
      Refuse("its Group 4 data uses uncompressed mode (not read) in row " + std::to_string(row_ + 1));
    Take(code.length);
    return code;
  }

  // One run of horizontal mode: make-up codes, then the code that ends it.
  int64_t ReadRun(bool black) {
    const RunTable& table = black ? kBlackRuns : kWhiteRuns;
    int64_t run = 0;
    for (;;) {
      const RunCode code = table[bits_.Look()];
      if (code.length == 0) RefuseCode();
      Take(code.length);
      run += code.value;
      if (run > width_) Refuse("its Group 4 data has a run past the end of row " + std::to_string(row_ + 1));
      if (code.value < 64) return run;
    }
  }

  // Adds a changing element of the coding line; one at the line's end is no change, and
  // a second at the same place (a run of no pixels) takes the first back.
  void Change(int64_t at) {
    if (at >= width_) return;
    if (!coding_.empty() && coding_.back() == at)
      coding_.pop_back();
    else
      coding_.push_back(static_cast<uint32_t>(at));
  }

  void Take(int count) {
    if (!bits_.Skip(count)) RefuseEnd();
  }

  // After the last row: zero fill, at most one end-of-block code, zero fill.
  void CheckTail() {
    const uint64_t zeros = bits_.SkipZeros();
    if (bits_.AtEnd()) return;
    const bool endOfBlock = zeros >= kEndOfLineBits - 1 && bits_.Skip(1) &&
                            (bits_.Look() >> (kLookBits - kEndOfLineBits)) == kEndOfLineCode &&
                            bits_.Skip(kEndOfLineBits) && bits_.RestIsZero();
    if (!endOfBlock) Refuse("its Group 4 data goes on past its last row");
  }

  [[noreturn]] void RefuseCode() {
    if (bits_.RestIsZero()) RefuseEnd();
    Refuse("its Group 4 data has a code that is not valid in row " + std::to_string(row_ + 1));
  }
  [[noreturn]] void RefuseEnd() {
    Refuse("its Group 4 data ends after " + std::to_string(row_) + " of " + std::to_string(rows_) + " rows");
  }
  [[noreturn]] void Refuse(const std::string& why) { ThrowContentError("damaged page in " + path_ + ": " + why); }

  BitReader bits_;
  const int64_t width_;
  const uint32_t rows_;
  const std::string& path_;
  uint32_t row_ = 0;
  std::vector<uint32_t> reference_, coding_;
};

}  // namespace

void WalkFaxStrip(std::string_view data, uint32_t width, uint32_t rows, FaxBitOrder order, const std::string& path) {
  StripWalk(data, width, rows, order, path).Run();
}

}  // namespace folvex::pages
