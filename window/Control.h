#pragma once
// One control of the main window as plain data: what it shows and whether it can be
// used. The Qt view mirrors these objects and reports the user's input back to them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ports/PreviewImage.h"

namespace folvex {

enum class ControlKind {
  Form,   // the window itself: caption, size, visible
  Frame,  // captioned group box
  Button,
  DropDownList,   // pick only
  DropDownCombo,  // editable shown text
  CheckBox,
  OptionButton,
  Label,
  TextBox,
  Shape,      // filled rectangle
  Line,       // horizontal line
  ImageArea,  // the page preview
  Menu,       // top-level menu or menu command
  MenuSeparator,
  Timer,
};

struct Color {
  uint8_t red = 0, green = 0, blue = 0;
  bool system = true;  // follows the desktop's colour scheme; red/green/blue unused
  static Color Rgb(uint8_t r, uint8_t g, uint8_t b) { return Color{r, g, b, false}; }
  static Color System() { return Color{}; }
  bool operator==(const Color&) const = default;
};

// Left, top, width, height in twips (1440 to the inch), relative to the container.
struct Place {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Place&) const = default;
};

enum class TextAlign { Left, Center };

class Control {
 public:
  using Observer = std::function<void(const Control&)>;

  Control(ControlKind kind, std::string name, Control* container, Place place, std::string text = {});
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  ControlKind Kind() const { return kind_; }
  const std::string& Name() const { return name_; }
  Control* Container() const { return container_; }

  const Place& GetPlace() const { return place_; }
  void SetWidth(int twips);
  void SetHeight(int twips);

  // Caption of buttons, labels, frames, check boxes, menus and the form; text of text
  // boxes; shown text of lists; what the page in an image area is, for screen readers.
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);

  // Check boxes: 0 unchecked, 1 checked. Option buttons: 1 selected. Menus: 1 checked.
  // Setting a check box to another value, or selecting an option button, runs Click.
  int Value() const { return value_; }
  void SetValue(int value);

  // List entries. A sorted list keeps them in alphabetical order (case ignored).
  const std::vector<std::string>& List() const { return list_; }
  void AddItem(const std::string& entry);
  void Clear();           // entries and shown text
  int ListIndex() const;  // entry equal to the shown text, -1 when none
  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted) { sorted_ = sorted; }

  bool Bold() const { return bold_; }
  void SetBold(bool bold);
  const Color& BackColor() const { return backColor_; }
  void SetBackColor(Color color);
  const Color& ForeColor() const { return foreColor_; }
  void SetForeColor(Color color);
  const Color& BorderColor() const { return borderColor_; }
  void SetBorderColor(Color color);
  TextAlign Alignment() const { return alignment_; }
  void SetAlignment(TextAlign align);
  bool Locked() const { return locked_; }
  void SetLocked(bool locked);
  bool Bordered() const { return bordered_; }
  void SetBordered(bool bordered) { bordered_ = bordered; }
  int BorderWidth() const { return borderWidth_; }  // shapes and lines, in pixels
  void SetBorderWidth(int width) { borderWidth_ = width; }
  double FontSize() const { return fontSize_; }  // points
  void SetFontSize(double points) { fontSize_ = points; }
  // Text boxes: several lines with a vertical scroll bar.
  bool MultiLine() const { return multiLine_; }
  void SetMultiLine(bool multiLine) { multiLine_ = multiLine; }
  int Interval() const { return interval_; }  // timers, in milliseconds
  void SetInterval(int ms) { interval_ = ms; }

  // The page an image area shows; null while it shows none. Clearing it resets the preview.
  const std::shared_ptr<const PreviewImage>& Image() const { return image_; }
  void SetImage(std::shared_ptr<const PreviewImage> image);
  void ClearImage() { SetImage(nullptr); }

  // Option buttons that clear each other when one is selected.
  void JoinGroup(std::vector<Control*> group) { group_ = std::move(group); }

  // The control's click handler (buttons, lists, check boxes, options, menus, timer tick).
  std::function<void()> Click;

  // The user's input, as the view reports it.
  void UserClick();                         // button, menu, check box, option, timer tick
  void UserChoose(int index);               // a list entry picked
  void UserEditText(const std::string& t);  // typed into an editable combo

  // Observers hear of every change of what the control shows.
  using SubscriptionId = int;
  SubscriptionId Subscribe(Observer observer);
  void Unsubscribe(SubscriptionId id);

  // A list cleared and filled again, its entry chosen anew: while a Refill lives the
  // observers hear nothing; at its end they hear once, and only when the entries, the
  // shown text or anything else the list shows differ from before, so that a screen
  // reader is not told of a list that shows what it showed. Refills may nest.
  class Refill {
   public:
    explicit Refill(Control& list);
    ~Refill();
    Refill(const Refill&) = delete;
    Refill& operator=(const Refill&) = delete;

   private:
    Control& list_;
    bool outermost_;
    std::vector<std::string> entriesBefore_;
    std::string textBefore_;
  };

 private:
  // Tells the observers, or notes the change while a Refill lives.
  void Changed();
  // A change of the entries or the shown text; a Refill compares them at its end.
  void ListChanged();
  void Notify();
  void RunClick();
  // Stores a new value and tells the observers, unless nothing changes.
  template <class T>
  void Assign(T& field, const T& value) {
    if (field == value) return;
    field = value;
    Changed();
  }

  ControlKind kind_;
  std::string name_;
  Control* container_;
  Place place_;
  std::string text_;
  bool enabled_ = true;
  bool visible_ = true;
  int value_ = 0;
  std::vector<std::string> list_;
  bool sorted_ = false;
  bool bold_ = false;
  Color backColor_ = Color::System();
  Color foreColor_ = Color::System();
  Color borderColor_ = Color::System();
  TextAlign alignment_ = TextAlign::Left;
  bool locked_ = false;
  bool bordered_ = false;
  int borderWidth_ = 1;
  double fontSize_ = 8.25;
  bool multiLine_ = false;
  int interval_ = 0;
  std::shared_ptr<const PreviewImage> image_;
  std::vector<Control*> group_;
  bool refilling_ = false;
  bool changedInRefill_ = false;  // a change other than of the entries and shown text
  std::vector<std::pair<SubscriptionId, Observer>> observers_;
  SubscriptionId nextSubscription_ = 0;
};

}  // namespace folvex
