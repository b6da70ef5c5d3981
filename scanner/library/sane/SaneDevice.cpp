/*
 * Wraps one opened SANE device handle and reads and writes its options by name. Each lookup walks
 * the descriptors from index 1 up to the first null, because SANE keeps the option count at index
 * 0. Getters return nothing for a missing, inactive or wrongly typed option, and setters return
 * false. Numbers travel as double and are converted to and from SANE words, fixed-point or
 * integer, by the option's type. The device holds the shared session, so SANE stays initialised
 * while the handle is open.
 */
#include "scanner/library/sane/SaneDevice.h"

#include <vector>

#include "scanner/library/ScannerLog.h"

namespace folvex::scanner::library {

namespace {

// Fixed options hold 16.16 fixed point, so SANE_UNFIX turns 98304 into 1.5; integer words convert
// unchanged.
double ToNumber(const SANE_Option_Descriptor& d, SANE_Word word) {
  return d.type == SANE_TYPE_FIXED ? SANE_UNFIX(word) : static_cast<double>(word);
}

// Integers round half away from zero: 2.5 becomes 3, -2.5 becomes -3, and 2.4 becomes 2.
SANE_Word ToWord(const SANE_Option_Descriptor& d, double value) {
  return d.type == SANE_TYPE_FIXED ? SANE_FIX(value) : static_cast<SANE_Word>(value < 0 ? value - 0.5 : value + 0.5);
}

bool IsNumber(const SANE_Option_Descriptor* d) { return d && (d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED); }

}  // namespace

// On failure it returns null with SANE's text for the status in reason. On success the device owns
// the handle and closes it when destroyed.
std::unique_ptr<SaneDevice> SaneDevice::Open(std::shared_ptr<SaneSession> session, const std::string& deviceName,
                                             std::string& reason) {
  SANE_Handle handle = nullptr;
  const SANE_Status status = sane_open(deviceName.c_str(), &handle);
  if (status != SANE_STATUS_GOOD) {
    reason = sane_strstatus(status);
    return nullptr;
  }
  return std::unique_ptr<SaneDevice>(new SaneDevice(std::move(session), handle, deviceName));
}

SaneDevice::SaneDevice(std::shared_ptr<SaneSession> session, SANE_Handle handle, std::string name)
    : session_(std::move(session)), handle_(handle), name_(std::move(name)) {}

SaneDevice::~SaneDevice() { sane_close(handle_); }

std::vector<const SANE_Option_Descriptor*> SaneDevice::Descriptors() const {
  std::vector<const SANE_Option_Descriptor*> descriptors;
  for (int i = 1;; ++i) {
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle_, i);
    if (!d) break;
    descriptors.push_back(d);
  }
  return descriptors;
}

// Skips descriptors without a name and returns -1 when none matches, so each lookup costs a walk
// over the options.
int SaneDevice::IndexOf(const std::string& name) const {
  for (int i = 1;; ++i) {
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle_, i);
    if (!d) return -1;
    if (d->name && name == d->name) return i;
  }
}

const SANE_Option_Descriptor* SaneDevice::Option(const std::string& name) const {
  const int index = IndexOf(name);
  return index < 0 ? nullptr : sane_get_option_descriptor(handle_, index);
}

bool SaneDevice::Active(const std::string& name) const {
  const SANE_Option_Descriptor* d = Option(name);
  return d && SANE_OPTION_IS_ACTIVE(d->cap);
}

bool SaneDevice::Settable(const std::string& name) const {
  const SANE_Option_Descriptor* d = Option(name);
  return d && SANE_OPTION_IS_ACTIVE(d->cap) && SANE_OPTION_IS_SETTABLE(d->cap);
}

std::optional<double> SaneDevice::Number(const std::string& name) const {
  const int index = IndexOf(name);
  const SANE_Option_Descriptor* d = index < 0 ? nullptr : sane_get_option_descriptor(handle_, index);
  if (!IsNumber(d) || !SANE_OPTION_IS_ACTIVE(d->cap)) return std::nullopt;
  // An array option fills its whole size; the first element is the one wanted.
  std::vector<SANE_Word> words(std::max<size_t>(1, d->size / sizeof(SANE_Word)));
  // d->size counts bytes, so the buffer takes whole words, at least one: a 12-byte option with
  // 4-byte words is read into 3.
  if (sane_control_option(handle_, index, SANE_ACTION_GET_VALUE, words.data(), nullptr) != SANE_STATUS_GOOD)
    return std::nullopt;
  return ToNumber(*d, words[0]);
}

std::optional<std::string> SaneDevice::Text(const std::string& name) const {
  const int index = IndexOf(name);
  const SANE_Option_Descriptor* d = index < 0 ? nullptr : sane_get_option_descriptor(handle_, index);
  if (!d || d->type != SANE_TYPE_STRING || !SANE_OPTION_IS_ACTIVE(d->cap)) return std::nullopt;
  // One extra zero byte past the option's size keeps the string terminated even if the device
  // fills all d->size bytes.
  std::vector<char> text(d->size + 1, '\0');
  if (sane_control_option(handle_, index, SANE_ACTION_GET_VALUE, text.data(), nullptr) != SANE_STATUS_GOOD)
    return std::nullopt;
  return std::string(text.data());
}

std::optional<bool> SaneDevice::Flag(const std::string& name) const {
  const int index = IndexOf(name);
  const SANE_Option_Descriptor* d = index < 0 ? nullptr : sane_get_option_descriptor(handle_, index);
  if (!d || d->type != SANE_TYPE_BOOL || !SANE_OPTION_IS_ACTIVE(d->cap)) return std::nullopt;
  SANE_Bool value = SANE_FALSE;
  if (sane_control_option(handle_, index, SANE_ACTION_GET_VALUE, &value, nullptr) != SANE_STATUS_GOOD)
    return std::nullopt;
  // Any value other than SANE_TRUE reads as false.
  return value == SANE_TRUE;
}

// The shared setter path looks the option up again and logs a refusal with SANE's status text. The
// returned info bits are not acted on.
bool SaneDevice::Control(const std::string& name, void* value) {
  const int index = IndexOf(name);
  if (index < 0) return false;
  SANE_Int info = 0;
  const SANE_Status status = sane_control_option(handle_, index, SANE_ACTION_SET_VALUE, value, &info);
  if (status != SANE_STATUS_GOOD) {
    ScannerTrace(name_ + " refused option '" + name + "': " + sane_strstatus(status));
    return false;
  }
  return true;
}

bool SaneDevice::SetNumber(const std::string& name, double value) {
  const SANE_Option_Descriptor* d = Option(name);
  if (!IsNumber(d) || !Settable(name)) return false;
  // An array option takes the value in each of its elements.
  std::vector<SANE_Word> words(std::max<size_t>(1, d->size / sizeof(SANE_Word)), ToWord(*d, value));
  return Control(name, words.data());
}

bool SaneDevice::SetText(const std::string& name, const std::string& value) {
  const SANE_Option_Descriptor* d = Option(name);
  // The value must leave room for its terminating zero: with a size of 8, at most 7 characters are
  // accepted.
  if (!d || d->type != SANE_TYPE_STRING || !Settable(name) || value.size() >= static_cast<size_t>(d->size))
    return false;
  // The device may write its rounded value back: give it the option's full size.
  std::vector<char> text(d->size, '\0');
  // The bytes after the copied text stay zero and terminate the string.
  value.copy(text.data(), value.size());
  return Control(name, text.data());
}

bool SaneDevice::SetFlag(const std::string& name, bool value) {
  const SANE_Option_Descriptor* d = Option(name);
  if (!d || d->type != SANE_TYPE_BOOL || !Settable(name)) return false;
  SANE_Bool flag = value ? SANE_TRUE : SANE_FALSE;
  return Control(name, &flag);
}

std::vector<std::string> SaneDevice::TextChoices(const std::string& name) const {
  const SANE_Option_Descriptor* d = Option(name);
  std::vector<std::string> choices;
  if (d && d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
    for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s) choices.emplace_back(*s);
  return choices;
}

std::vector<double> SaneDevice::NumberChoices(const std::string& name) const {
  const SANE_Option_Descriptor* d = Option(name);
  std::vector<double> choices;
  // word_list[0] holds the count and the values follow, so {3, 75, 150, 300} gives 75, 150 and
  // 300.
  if (IsNumber(d) && d->constraint_type == SANE_CONSTRAINT_WORD_LIST)
    for (SANE_Int i = 1; i <= d->constraint.word_list[0]; ++i)
      choices.push_back(ToNumber(*d, d->constraint.word_list[i]));
  return choices;
}

std::optional<NumberRange> SaneDevice::Range(const std::string& name) const {
  const SANE_Option_Descriptor* d = Option(name);
  if (!IsNumber(d) || d->constraint_type != SANE_CONSTRAINT_RANGE) return std::nullopt;
  const SANE_Range& r = *d->constraint.range;
  // The step is converted like the bounds, so a quant of 0, meaning any value within the range,
  // stays 0.
  return NumberRange{ToNumber(*d, r.min), ToNumber(*d, r.max), ToNumber(*d, r.quant)};
}

}  // namespace folvex::scanner::library
