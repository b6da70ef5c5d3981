/*
 * Implements one window element. Setters store a property and call Changed, which tells every
 * subscribed observer, but only when the value really differs. The User* calls stand for what a
 * person does and run the Click handler the window assigned. Option buttons share a group list so
 * that selecting one clears the rest, check boxes run Click on each change of value, and sorted
 * lists keep their entries in case-insensitive order.
 */
#include "app/Control.h"

#include <algorithm>
#include <strings.h>

namespace folvex {

Control::Control(ControlKind kind, std::string name, Control* container, Place place, std::string text)
    : kind_(kind), name_(std::move(name)), container_(container), place_(place), text_(std::move(text)) {}

void Control::Changed() {
  // A copy, so that an observer may subscribe or unsubscribe while it is told.
  const auto observers = observers_;
  for (const auto& [id, observer] : observers) observer(*this);
}

Control::SubscriptionId Control::Subscribe(Observer observer) {
  // Ids start at 1 and only grow, so an id removed by Unsubscribe is never handed out again;
  // unsubscribing an unknown id removes nothing.
  observers_.emplace_back(++nextSubscription_, std::move(observer));
  return nextSubscription_;
}

void Control::Unsubscribe(SubscriptionId id) {
  std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
}

void Control::RunClick() {
  if (Click) Click();
}

void Control::SetWidth(int twips) {
  if (place_.width == twips) return;
  place_.width = twips;
  Changed();
}

void Control::SetHeight(int twips) {
  if (place_.height == twips) return;
  place_.height = twips;
  Changed();
}

void Control::SetText(const std::string& text) {
  if (text_ == text) return;
  text_ = text;
  Changed();
}

void Control::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Changed();
}

void Control::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  Changed();
}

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
    // Each other member is cleared through SetValue(0), which neither runs its Click nor visits
    // its own group. Any nonzero value selects, and Click runs even when this option was already
    // set.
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
  // Other kinds, menus among them, never run Click from here; a check box runs it only when the
  // value actually changed.
  if (kind_ == ControlKind::CheckBox) RunClick();
}

void Control::AddItem(const std::string& entry) {
  if (sorted_) {
    // Inserts before the first entry that compares greater ignoring case, so equal entries keep
    // their arrival order: adding "legal" to {"A4", "Letter"} gives {"A4", "legal", "Letter"}.
    auto at = std::find_if(list_.begin(), list_.end(), [&](const std::string& existing) {
      return strcasecmp(existing.c_str(), entry.c_str()) > 0;
    });
    list_.insert(at, entry);
  } else {
    list_.push_back(entry);
  }
  Changed();
}

void Control::Clear() {
  if (list_.empty() && text_.empty()) return;
  list_.clear();
  text_.clear();
  Changed();
}

int Control::ListIndex() const {
  // The match is exact and case-sensitive, so text that differs from a list entry only in capitals
  // gives -1.
  for (size_t i = 0; i < list_.size(); ++i)
    if (list_[i] == text_) return static_cast<int>(i);
  return -1;
}

void Control::SetBold(bool bold) {
  if (bold_ == bold) return;
  bold_ = bold;
  Changed();
}

void Control::SetBackColor(Color color) {
  if (backColor_ == color) return;
  backColor_ = color;
  Changed();
}

void Control::SetForeColor(Color color) {
  if (foreColor_ == color) return;
  foreColor_ = color;
  Changed();
}

void Control::SetBorderColor(Color color) {
  if (borderColor_ == color) return;
  borderColor_ = color;
  Changed();
}

void Control::SetAlignment(TextAlign align) {
  if (alignment_ == align) return;
  alignment_ = align;
  Changed();
}

void Control::SetLocked(bool locked) {
  if (locked_ == locked) return;
  locked_ = locked;
  Changed();
}

void Control::SetImage(std::shared_ptr<const PreviewImage> image) {
  if (image_ == image) return;
  image_ = std::move(image);
  Changed();
}

void Control::UserClick() {
  switch (kind_) {
    case ControlKind::CheckBox:
      // Any nonzero value, not only 1, turns to 0.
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
  // An index outside the list is ignored without Click; one inside runs Click even when the text
  // already was that entry.
  if (index < 0 || index >= static_cast<int>(list_.size())) return;
  SetText(list_[index]);
  RunClick();
}

void Control::UserEditText(const std::string& text) { SetText(text); }

}  // namespace folvex
