#include "pages/FaxWalk.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <vector>

#include "pages/PageError.h"

namespace folvex::pages {

namespace {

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
// Vertical and pass come first: the walk tells them from the others by one comparison.
// kNone: the bits looked at hold no whole mode code after a streak of V0 codes (below).
enum class Mode : uint8_t { kVertical, kPass, kHorizontal, kNone, kInvalid, kUncompressed };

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

// Table entries are kept small so that the tables stay in the cache, and four bytes
// each, so that an entry is read whole into one register.
struct RunCode {
  uint16_t value = 0;
  uint8_t length = 0;  // 0: no code of the table's length starts with these bits
};
struct alignas(4) ModeCode {
  Mode mode = Mode::kInvalid;
  int8_t offset = 0;
  uint8_t length = 0;
};

// A table indexed by the next lookBits bits: every index that starts with a code holds it.
template <typename Table, typename Word, typename Entry>
void Fill(Table& table, int lookBits, const Word& word, Entry entry) {
  const int length = static_cast<int>(std::char_traits<char>::length(word.bits));
  if (length > lookBits) return;
  int prefix = 0;
  for (int i = 0; i < length; ++i) prefix = prefix * 2 + (word.bits[i] == '1');
  entry.length = static_cast<uint8_t>(length);
  const int first = prefix << (lookBits - length), last = (prefix + 1) << (lookBits - length);
  for (int i = first; i < last; ++i) table[i] = entry;
}

// Run codes are looked up by their next 9 bits first, which holds every code of the runs
// text is mostly made of, in a table small enough to stay in the nearest cache; the rest
// by the next 13 bits, the length of the longest code.
constexpr int kShortBits = 9;
constexpr int kLongBits = 13;

template <int Bits>
using RunTable = std::array<RunCode, 1 << Bits>;

template <int Bits, size_t N>
RunTable<Bits> MakeRunTable(const CodeWord (&codes)[N]) {
  RunTable<Bits> table{};
  const auto fill = [&table](const CodeWord& word) {
    Fill(table, Bits, word, RunCode{static_cast<uint16_t>(word.value)});
  };
  for (const CodeWord& word : codes) fill(word);
  for (const CodeWord& word : kExtendedMakeUpCodes) fill(word);
  return table;
}

// Indexed by colour: white 0, black 1.
const RunTable<kShortBits> kShortRuns[2] = {MakeRunTable<kShortBits>(kWhiteCodes),
                                            MakeRunTable<kShortBits>(kBlackCodes)};
const RunTable<kLongBits> kLongRuns[2] = {MakeRunTable<kLongBits>(kWhiteCodes), MakeRunTable<kLongBits>(kBlackCodes)};
const std::array<ModeCode, 1 << kModeBits> kModes = [] {
  std::array<ModeCode, 1 << kModeBits> modes{};
  for (const ModeWord& word : kModeCodes)
    Fill(modes, kModeBits, word, ModeCode{word.mode, static_cast<int8_t>(word.offset)});
  return modes;
}();

// The data with the high bit of each byte first. The walk reads it from a word that holds
// the next bits, the first in the highest place, refilled eight bytes at a time; past the
// end it reads zeros. Codes are taken without a check of the end: a code that runs past
// it ends in zeros, and the next code, all zeros, is no valid code, so a walk that runs
// past the end stops there or at the tail's check.
class BitReader {
 public:
  explicit BitReader(std::string_view data)
      : data_(reinterpret_cast<const uint8_t*>(data.data())), size_(data.size()), bits_(uint64_t{data.size()} * 8) {}

  // At least count (at most 56) bits held.
  void Hold(int64_t count) {
    if (held_ < count) Refill();
  }
  // Fills the word to 56 bits or more. Eight bytes are read at once where the data has
  // them: the bytes past the whole ones taken land below the bits held, where the next
  // fill puts the same bits again.
  void Refill() {
    if (next_ + 8 <= size_) [[likely]] {
      uint64_t chunk;
      std::memcpy(&chunk, data_ + next_, 8);
      word_ |= __builtin_bswap64(chunk) >> held_;
      next_ += static_cast<uint64_t>(63 - held_) >> 3;
      held_ |= 56;
      return;
    }
    for (; held_ <= 56; held_ += 8, ++next_) word_ |= uint64_t{next_ < size_ ? data_[next_] : uint8_t{0}} << (56 - held_);
  }
  // The bits held, the first in the highest place; the places past them hold the bits
  // that follow or zeros.
  uint64_t Word() const { return word_; }
  void Skip(int64_t count) {
    word_ <<= count;
    held_ -= count;
  }

  uint64_t Position() const { return next_ * 8 - static_cast<uint64_t>(held_); }
  bool AtEnd() const { return Position() >= bits_; }
  // True when the codes taken so far run past the end.
  bool PastEnd() const { return Position() > bits_; }
  // Skips zero bits up to the end; returns how many.
  uint64_t SkipZeros() {
    const uint64_t start = Position();
    while (!AtEnd()) {
      Refill();
      if (word_ != 0) {
        Skip(std::countl_zero(word_));
        break;
      }
      Skip(std::min<uint64_t>(56, bits_ - Position()));
    }
    return Position() - start;
  }
  // True when every bit left is zero (fill).
  bool RestIsZero() const {
    const uint64_t position = Position();
    if (position >= bits_) return true;
    const uint64_t byte = position >> 3;
    if ((data_[byte] & (0xff >> (position & 7))) != 0) return false;
    return std::all_of(data_ + byte + 1, data_ + size_, [](uint8_t b) { return b == 0; });
  }

 private:
  const uint8_t* data_;
  uint64_t size_;
  uint64_t bits_;
  uint64_t word_ = 0;
  int64_t held_ = 0;   // how many bits of word_ are the data's
  uint64_t next_ = 0;  // the byte that goes into word_ next
};

// The walk keeps each line as the list of its changing elements: the positions where it
// changes colour, the first to black, rising strictly (two at one place cancel). Changes
// to black sit at even places, and the colour at a0 is black after an odd number of
// changes; b1 has the parity of the coding line's count. Each list is held in a buffer
// whose first entry is a zero before the list, so that the element left of b1 always
// exists, and after the list, when it is the reference line, kEnds entries at width, so
// that b1, b2 and the reads ahead of b1 stay inside the buffer.
constexpr ptrdiff_t kStreak = 8;  // V0 codes taken in one step at most
constexpr ptrdiff_t kEnds = kStreak + 1;

// One step of the walk reads a streak of V0 codes (a bit each, the commonest code by far:
// a change right below the one above) and the mode code after it, both from one look at
// the next kStepBits bits. Where those bits end inside the mode code, the step takes the
// streak alone (kNone); where they hold no valid code, the streak and kInvalid.
constexpr int kStepBits = 11;
struct alignas(4) StepCode {
  uint8_t streak = 0;
  Mode mode = Mode::kNone;
  int8_t offset = 0;
  uint8_t length = 0;  // the streak's and the mode code's
};

const std::array<StepCode, 1 << kStepBits> kSteps = [] {
  std::array<StepCode, 1 << kStepBits> steps{};
  for (int bits = 0; bits < (1 << kStepBits); ++bits) {
    int streak = 0;
    while (streak < kStreak && ((bits >> (kStepBits - 1 - streak)) & 1)) ++streak;
    StepCode& step = steps[bits];
    step.streak = static_cast<uint8_t>(streak);
    step.length = static_cast<uint8_t>(streak);
    const int left = kStepBits - streak;  // bits after the streak
    if (streak == kStreak) continue;
    const int rest = bits & ((1 << left) - 1);
    const ModeCode mode = kModes[left >= kModeBits ? rest >> (left - kModeBits) : rest << (kModeBits - left)];
    if (mode.length != 0 && mode.length <= left) {
      step.mode = mode.mode;
      step.offset = mode.offset;
      step.length = static_cast<uint8_t>(streak + mode.length);
    } else if (left >= kModeBits) {
      step.mode = Mode::kInvalid;
    }
  }
  return steps;
}();
// One fill serves this many steps: filling on a count of steps, not of bits, keeps the
// branch to it predictable.
constexpr int kStepsAFill = 56 / kStepBits;

class StripWalk {
 public:
  StripWalk(std::string_view data, uint32_t width, uint32_t rows, const std::string& path)
      : bits_(data),
        width_(width),
        rows_(rows),
        path_(path),
        reference_(size_t{width} + 2 * kEnds + 1, width),  // the white line above the first
        coding_(size_t{width} + 2 * kEnds + 1) {
    reference_[0] = 0;
    coding_[0] = 0;
  }

  void Run() {
    size_t referenceChanges = 0;
    for (row_ = 0; row_ < rows_; ++row_) {
      const size_t changes = WalkRow(static_cast<ptrdiff_t>(referenceChanges));
      if (bits_.PastEnd()) RefuseEnd();  // the row's codes ran past the end
      std::fill_n(coding_.begin() + 1 + static_cast<ptrdiff_t>(changes), kEnds, width_);
      reference_.swap(coding_);
      referenceChanges = changes;
    }
    CheckTail();
  }

 private:
  // Walks one row against a reference line of referenceChanges changes; returns the
  // number of changes of the row. The bits are read through a copy of the reader that
  // lives in registers; it goes back to bits_ when the row ends or is refused.
  size_t WalkRow(ptrdiff_t referenceChanges) {
    const uint32_t* reference = reference_.data() + 1;
    uint32_t* coding = coding_.data() + 1;
    const int64_t width = width_;
    BitReader bits = bits_;
    uint32_t* out = coding;             // where the next change goes
    const uint32_t* b1 = reference;  // the first change right of a0 to the colour opposite a0's
    int64_t a0 = -1;   // before the first pixel, white
    int stepsHeld = 0;
    for (;;) {
      if (stepsHeld-- == 0) {
        bits.Refill();
        stepsHeld = kStepsAFill - 1;
      }
      const StepCode step = kSteps[bits.Word() >> (64 - kStepBits)];
      // The streak: each V0 copies b1 to the coding line. a0 comes without a branch (the
      // even odds make the compiler choose a conditional move): whether a streak comes
      // follows no pattern a branch could learn.
      const ptrdiff_t streak = step.streak;
      std::memcpy(out, b1, kStreak * sizeof(uint32_t));
      const int64_t streakEnd = b1[streak - 1];
      if (__builtin_expect_with_probability(streak > 0, 1, 0.5)) a0 = streakEnd;
      if (a0 >= width) {
        // The V0 onto the first entry at width (b1 is one past the last change at most)
        // ends the row, and is no change; the bits after it are the next row's.
        const uint32_t* end = std::max(b1, reference + referenceChanges);
        bits.Skip(end - b1 + 1);
        out += end - b1;
        break;
      }
      out += streak;
      b1 += streak;
      bits.Skip(step.length);
      const StepCode mode = step;
      if (mode.mode <= Mode::kPass) [[likely]] {
        // Vertical and pass modes share one path, so that no branch has to guess which
        // comes: a vertical mode puts a1 at b1 plus its offset, a change; pass mode puts
        // a0 at b2 (offset 0), no change.
        const ptrdiff_t pass = mode.mode == Mode::kPass;
        const int64_t a1 = int64_t{b1[pass]} + mode.offset;
        // a0 < a1 <= width in one comparison.
        if (static_cast<uint64_t>(a1 - a0 - 1) >= static_cast<uint64_t>(width - a0)) {
          bits_ = bits;
          RefuseVertical(a1);
        }
        a0 = a1;
        if (a1 == width) break;
        *out = static_cast<uint32_t>(a1);
        out += 1 - pass;
        // After a vertical mode b1 is the next change, b1 + 1, unless a1 left of b1
        // leaves the change before b1 right of it, or a1 right of b1 passes one or two
        // more of the colour; after pass mode it is b1 + 2. The walk goes on from those
        // at once and corrects b1 in the rare case (one step in a hundred on dense
        // print): so the next step need not wait for the reference line's entries.
        const ptrdiff_t correction =
            2 * ((b1[1] <= a1) + (b1[3] <= a1) - (b1[-1] > a1) - pass);
        b1 += 1 + pass;
        if (correction != 0) [[unlikely]]
          b1 += correction;
      } else if (mode.mode == Mode::kHorizontal) {
        // The two runs take at most 50 bits but for further make-up codes, which fill
        // again themselves.
        bits.Refill();
        size_t changes = static_cast<size_t>(out - coding);
        const bool black = changes & 1;
        const int64_t run1 = ReadRun(bits, black, width);
        const int64_t run2 = run1 < 0 || run1 > width ? 0 : ReadRun(bits, !black, width);
        if (run1 < 0 || run2 < 0) {
          bits_ = bits;
          RefuseCode();
        }
        const int64_t a1 = std::max<int64_t>(a0, 0) + run1;
        const int64_t a2 = a1 + run2;
        if (a2 > width) {
          bits_ = bits;
          Refuse("its Group 4 data has a run past the end of row " + std::to_string(row_ + 1));
        }
        Change(coding, changes, a1);
        Change(coding, changes, a2);
        out = coding + changes;
        a0 = a2;
        stepsHeld = 0;  // the runs took bits of the steps held
        if (a0 >= width) break;
        // The change right of a0 lies at or past the one before b1, mostly a few further:
        // four at a time, counted without a branch, until one of them lies right of a0.
        const uint32_t* right = b1 - 1;
        for (;;) {
          const ptrdiff_t left = (right[0] <= a0) + (right[1] <= a0) + (right[2] <= a0) + (right[3] <= a0);
          right += left;
          if (left < 4) break;
        }
        b1 = right + static_cast<ptrdiff_t>((static_cast<size_t>(right - reference) ^ changes) & 1);
      } else if (mode.mode != Mode::kNone) {
        bits_ = bits;
        RefuseMode(mode.mode);
      }
    }
    bits_ = bits;
    return static_cast<size_t>(out - coding);
  }

  // One run of horizontal mode: make-up codes, then the code that ends it. Returns -1 at
  // a code that is not valid, and a run longer than width as soon as it is.
  static int64_t ReadRun(BitReader& bits, bool black, int64_t width) {
    int64_t run = 0;
    for (;;) {
      const uint64_t word = bits.Word();
      RunCode code = kShortRuns[black][word >> (64 - kShortBits)];
      if (code.length == 0) {
        code = kLongRuns[black][word >> (64 - kLongBits)];
        if (code.length == 0) return -1;
      }
      bits.Skip(code.length);
      run += code.value;
      if (code.value < 64 || run > width) return run;
      bits.Hold(2 * kLongBits);  // the next code and the first of the other run
    }
  }

  // Adds a changing element of horizontal mode; one at the line's end is no change, and
  // a second at the same place (a run of no pixels) takes the first back.
  void Change(uint32_t* coding, size_t& changes, int64_t at) const {
    if (at >= width_) return;
    if (changes > 0 && coding[changes - 1] == at)
      --changes;
    else
      coding[changes++] = static_cast<uint32_t>(at);
  }

  // After the last row: zero fill, at most one end-of-block code, zero fill.
  void CheckTail() {
    const uint64_t zeros = bits_.SkipZeros();
    if (bits_.AtEnd()) return;
    // The one that ends the zeros, then the second end-of-line code.
    constexpr uint64_t kSecondEndOfLine = (uint64_t{1} << kEndOfLineBits) | kEndOfLineCode;
    constexpr int kCodeBits = kEndOfLineBits + 1;
    bits_.Hold(kCodeBits);
    const bool endOfBlock =
        zeros >= kEndOfLineBits - 1 && (bits_.Word() >> (64 - kCodeBits)) == kSecondEndOfLine;
    if (endOfBlock) bits_.Skip(kCodeBits);
    if (!endOfBlock || bits_.PastEnd() || !bits_.RestIsZero()) Refuse("its Group 4 data goes on past its last row");
  }

  [[noreturn]] void RefuseVertical(int64_t a1) {
    if (a1 > width_) Refuse("its Group 4 data has a change past the end of row " + std::to_string(row_ + 1));
    Refuse("its Group 4 data goes back in row " + std::to_string(row_ + 1));
  }
  [[noreturn]] void RefuseMode(Mode mode) {
    if (mode == Mode::kUncompressed)
      Refuse("its Group 4 data uses uncompressed mode (not read) in row " + std::to_string(row_ + 1));
    // Any other code is no code; the bits are still at its start.
    bits_.Hold(kEndOfLineBits);
    if (static_cast<int>(bits_.Word() >> (64 - kEndOfLineBits)) == kEndOfLineCode) RefuseEnd();
    RefuseCode();
  }
  [[noreturn]] void RefuseCode() {
    if (bits_.RestIsZero()) RefuseEnd();
    Refuse("its Group 4 data has a code that is not valid in row " + std::to_string(row_ + 1));
  }
  [[noreturn]] void RefuseEnd() {
    Throw("its Group 4 data ends after " + std::to_string(row_) + " of " + std::to_string(rows_) + " rows");
  }
  // A code that ran past the end of the data, whatever it spelled, is data that ends early.
  [[noreturn]] void Refuse(const std::string& why) {
    if (bits_.PastEnd()) RefuseEnd();
    Throw(why);
  }
  [[noreturn]] void Throw(const std::string& why) { ThrowContentError("damaged page in " + path_ + ": " + why); }

  BitReader bits_;
  const int64_t width_;
  const uint32_t rows_;
  const std::string& path_;
  uint32_t row_ = 0;
  std::vector<uint32_t> reference_, coding_;
};

// The data with the bits of each byte in the other order.
std::string Reversed(std::string_view data) {
  static const std::array<uint8_t, 256> kReversed = [] {
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i)
      for (int bit = 0; bit < 8; ++bit)
        if (i & (1 << bit)) table[i] |= static_cast<uint8_t>(0x80 >> bit);
    return table;
  }();
  std::string reversed(data.size(), '\0');
  std::transform(data.begin(), data.end(), reversed.begin(),
                 [](char c) { return static_cast<char>(kReversed[static_cast<uint8_t>(c)]); });
  return reversed;
}

}  // namespace

void WalkFaxStrip(std::string_view data, uint32_t width, uint32_t rows, FaxBitOrder order, const std::string& path) {
  if (order == FaxBitOrder::kLowBitFirst) return StripWalk(Reversed(data), width, rows, path).Run();
  StripWalk(data, width, rows, path).Run();
}

}  // namespace folvex::pages
