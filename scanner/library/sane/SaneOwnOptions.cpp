// The dialog of a SANE device: every active option the program may set that the
// dialog can show (a list of texts or numbers, a range, a check box).
#include <cstdio>

#include "base/Text.h"
#include "scanner/library/ScannerLog.h"
#include "scanner/library/sane/SaneSource.h"

namespace folvex::scanner::library {

namespace {

std::string NumberValueText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

bool IsSingleNumber(const SANE_Option_Descriptor& d) {
  return (d.type == SANE_TYPE_INT || d.type == SANE_TYPE_FIXED) && d.size == sizeof(SANE_Word);
}

}  // namespace

std::vector<SourceOption> SaneSource::OwnOptions() {
  std::vector<SourceOption> options;
  for (const SANE_Option_Descriptor* d : device_->Descriptors()) {
    if (!d->name || !*d->name || !SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap)) continue;
    SourceOption option;
    option.name = d->name;
    option.title = d->title && *d->title ? d->title : d->name;
    if (d->type == SANE_TYPE_BOOL) {
      option.kind = SourceOption::Kind::Check;
      option.value = device_->Flag(d->name).value_or(false) ? "1" : "0";
    } else if (d->type == SANE_TYPE_STRING && d->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
      option.kind = SourceOption::Kind::Choice;
      option.choices = device_->TextChoices(d->name);
      option.value = device_->Text(d->name).value_or("");
    } else if (IsSingleNumber(*d) && d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
      option.kind = SourceOption::Kind::Choice;
      for (double choice : device_->NumberChoices(d->name)) option.choices.push_back(NumberValueText(choice));
      option.value = NumberValueText(device_->Number(d->name).value_or(0));
    } else if (IsSingleNumber(*d) && d->constraint_type == SANE_CONSTRAINT_RANGE) {
      const NumberRange range = *device_->Range(d->name);
      option.kind = SourceOption::Kind::Range;
      option.minimum = range.minimum;
      option.maximum = range.maximum;
      option.step = range.quant;
      option.value = NumberValueText(device_->Number(d->name).value_or(0));
    } else {
      continue;  // free text, arrays, buttons: nothing the dialog can show
    }
    options.push_back(std::move(option));
  }
  return options;
}

void SaneSource::ApplyOwnOption(const std::string& name, const std::string& value) {
  const SANE_Option_Descriptor* d = device_->Option(name);
  if (!d) return;
  bool applied = false;
  switch (d->type) {
    case SANE_TYPE_BOOL:
      applied = device_->SetFlag(name, value == "1");
      break;
    case SANE_TYPE_STRING:
      applied = device_->SetText(name, value);
      break;
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED:
      applied = device_->SetNumber(name, base::Val(value));
      break;
    default:
      break;
  }
  if (!applied) ScannerTrace(name_ + " kept its value of '" + name + "'.");
  Refresh();
}

}  // namespace folvex::scanner::library
