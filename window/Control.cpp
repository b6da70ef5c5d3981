/*
 * Keeps a control's shown state and tells subscribed observers of each real change; setters
 * compare before storing. View input goes through the same setters, then runs Click. While the
 * outermost Refill lives, Changed only sets a flag and ListChanged stays silent. At its end,
 * Refill notifies once if the flag is set or the entries or text differ from its snapshot.
 */
#include "window/Control.h"

#include <strings.h>
#include <algorithm>

namespace folvex {

Control::Control(ControlKind kind, std::string name, Control* container, Place place, std::string text)
    : kind_(kind), name_(std::move(name)), container_(container), place_(place), text_(std::move(text)) {}

void Control::Changed() {
  if (refilling_)
    changedInRefill_ = true;
  else
    Notify();
}

void Control::Notify() {
  // A copy, so that an observer may subscribe or unsubscribe while it is told.
  const auto observers = observers_;
  // Observers are called in order of subscription.
  for (const auto& [id, observer] : observers) observer(*this);
}

void Control::ListChanged() {
  if (!refilling_) Notify();
}

Control::Refill::Refill(Control& list)
    : list_(list), outermost_(!list.refilling_), entriesBefore_(list.list_), textBefore_(list.text_) {
  if (!outermost_) return;
  list_.refilling_ = true;
  // Reset so that a change made before the refill does not count.
  list_.changedInRefill_ = false;
}

Control::Refill::~Refill() {
  if (!outermost_) return;
  list_.refilling_ = false;
  // For example, Clear followed by adding the same entries back and choosing the same text leaves
  // entries and text equal, so nobody is told.
  if (list_.changedInRefill_ || list_.list_ != entriesBefore_ || list_.text_ != textBefore_) list_.Notify();
}

Control::SubscriptionId Control::Subscribe(Observer observer) {
  // Ids start at 1 and are never reused, so unsubscribing a stale id removes nothing.
  observers_.emplace_back(++nextSubscription_, std::move(observer));
  return nextSubscription_;
}

void Control::Unsubscribe(SubscriptionId id) {
  std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
}

void Control::RunClick() {
  if (Click) Click();
}

void Control::SetWidth(int twips) { Assign(place_.width, twips); }

void Control::SetHeight(int twips) { Assign(place_.height, twips); }

void Control::SetText(const std::string& text) {
  if (text_ == text) return;
  text_ = text;
  ListChanged();
}

void Control::SetEnabled(bool enabled) { Assign(enabled_, enabled); }

void Control::SetVisible(bool visible) { Assign(visible_, visible); }

void Control::SetValue(int value) {
  if (kind_ == ControlKind::OptionButton) {
    // Selecting an option clears the others of its group and always runs its handler.
    if (value == 0) {
      if (value_ != 0) {
        value_ = 0;
        Changed();
      }
      return;
    }
    // The other options are cleared through SetValue(0), which never runs their Click. This
    // option's Click runs even when it was already selected.
    for (Control* other : group_)
      if (other != this) other->SetValue(0);
    if (value_ != 1) {
      value_ = 1;
      Changed();
    }
    RunClick();
    return;
  }
  if (value_ == value) return;
  value_ = value;
  Changed();
  // A check box's Click runs only when its value actually changed.
  if (kind_ == ControlKind::CheckBox) RunClick();
}

void Control::AddItem(const std::string& entry) {
  if (sorted_) {
    // Inserts before the first entry that sorts after the new one, case ignored, so equal entries
    // go after those already there. For example, adding "banana" to ["apple", "Cherry"] gives
    // ["apple", "banana", "Cherry"].
    auto at = std::find_if(list_.begin(), list_.end(), [&](const std::string& existing) {
      return strcasecmp(existing.c_str(), entry.c_str()) > 0;
    });
    list_.insert(at, entry);
  } else {
    list_.push_back(entry);
  }
  ListChanged();
}

void Control::Clear() {
  if (list_.empty() && text_.empty()) return;
  list_.clear();
  text_.clear();
  ListChanged();
}

int Control::ListIndex() const {
  for (size_t i = 0; i < list_.size(); ++i)
    if (list_[i] == text_) return static_cast<int>(i);
  return -1;
}

void Control::SetBold(bool bold) { Assign(bold_, bold); }

void Control::SetBackColor(Color color) { Assign(backColor_, color); }

void Control::SetForeColor(Color color) { Assign(foreColor_, color); }

void Control::SetBorderColor(Color color) { Assign(borderColor_, color); }

void Control::SetAlignment(TextAlign align) { Assign(alignment_, align); }

void Control::SetLocked(bool locked) { Assign(locked_, locked); }

void Control::SetImage(std::shared_ptr<const PreviewImage> image) { Assign(image_, image); }

void Control::UserClick() {
  switch (kind_) {
    case ControlKind::CheckBox:
      // Any nonzero value becomes 0, and 0 becomes 1.
      SetValue(value_ == 0 ? 1 : 0);  // runs Click
      break;
    case ControlKind::OptionButton:
      SetValue(1);  // runs Click
      break;
    default:
      RunClick();
      break;
  }
}

void Control::UserChoose(int index) {
  // An index out of range is ignored, and Click does not run.
  if (index < 0 || index >= static_cast<int>(list_.size())) return;
  SetText(list_[index]);
  RunClick();
}

void Control::UserEditText(const std::string& text) { SetText(text); }

}  // namespace folvex
