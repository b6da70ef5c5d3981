// The window as a screen-reader user and a keyboard-only user meet it. The test program
// runs on a display of its own with the accessibility bus up (on_accessibility_bus.sh),
// so that Qt's AT-SPI bridge is active. The status and message lines are heard as a
// screen reader hears them, by a listener on the bus (atspi_name_listener.py); the other
// tests take the events where Qt hands them to the bridge, and read the window through
// the accessible interfaces the bridge serves.
#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTimer>
#include <algorithm>

#include "tests/e2e/EndToEndTest.h"
#include "tests/scanner/ScannerTestSupport.h"

#ifndef FOLVEX_ATSPI_LISTENER
#error "FOLVEX_ATSPI_LISTENER names the listener on the accessibility bus"
#endif

namespace folvex::e2e {
namespace {

namespace fs = std::filesystem;

// SANE reads its configuration once a process: only its test backend is configured.
const auto* const kSaneConfig =
    ::testing::AddGlobalTestEnvironment(new test::SaneConfigEnvironment(test::SaneTestBackendFiles()));

const std::string kReadyLine = std::string("Current Scanner: ") + kSaneTestDevice;

QAccessibleInterface& Accessible(QWidget& widget) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&widget);
  if (face == nullptr) throw std::runtime_error("no accessible interface for " + widget.objectName().toStdString());
  return *face;
}

std::string NameOf(QWidget& widget) { return Accessible(widget).text(QAccessible::Name).toStdString(); }

// The accessibility events Qt sends while one lives, each with the window control it
// concerns (a list's edit field counts as the list) and that control's accessible name
// when it was sent.
class HeardEvents {
 public:
  struct Event {
    std::string control;
    QAccessible::Event type;
    std::string name;
  };

  explicit HeardEvents(StationDriver& station) : station_(station) {
    current_ = this;
    QAccessible::installUpdateHandler(&Hear);
  }
  ~HeardEvents() {
    QAccessible::installUpdateHandler(nullptr);
    current_ = nullptr;
  }

  std::vector<Event> events;

  // The names a control announced through name changes, in order.
  std::vector<std::string> NamesAnnounced(const std::string& control) const {
    std::vector<std::string> names;
    for (const Event& e : events)
      if (e.control == control && e.type == QAccessible::NameChanged) names.push_back(e.name);
    return names;
  }
  // Events that tell a screen reader of changed text or value.
  int TextChanges(const std::string& control) const {
    return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const Event& e) {
      return e.control == control && (e.type == QAccessible::TextInserted || e.type == QAccessible::TextRemoved ||
                                      e.type == QAccessible::TextUpdated || e.type == QAccessible::ValueChanged ||
                                      e.type == QAccessible::NameChanged);
    }));
  }

 private:
  static void Hear(QAccessibleEvent* event) {
    if (current_ == nullptr) return;
    std::string control;
    for (QObject* part = event->object(); part != nullptr && control.empty(); part = part->parent())
      for (Control* c : current_->station_.Model().Controls())
        if (part->objectName().toStdString() == c->Name()) control = c->Name();
    QAccessibleInterface* face = event->accessibleInterface();
    current_->events.push_back(
        {control, event->type(), face != nullptr ? face->text(QAccessible::Name).toStdString() : ""});
  }

  static inline HeardEvents* current_ = nullptr;
  StationDriver& station_;
};

// A screen reader's ear: the listener program on the accessibility bus, which reads back
// the name of each object that announces a new one. It hears the station once a label
// made for the purpose is heard.
class ListenerOnTheBus {
 public:
  explicit ListenerOnTheBus(StationDriver& station) : station_(station) {
    QObject::connect(&listener_, &QProcess::readyReadStandardOutput, [this] {
      while (listener_.canReadLine()) lines_.push_back(listener_.readLine().trimmed().toStdString());
    });
    listener_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    listener_.start("/usr/bin/python3", {FOLVEX_ATSPI_LISTENER});
    EXPECT_TRUE(station_.WaitUntil([&] { return Heard("ready"); }, 20s)) << "the listener did not start";
    QLabel probe(&station_.Window());
    probe.show();
    int n = 0;
    EXPECT_TRUE(station_.WaitUntil(
        [&] {
          probe.setText(QString("probe %1").arg(++n));
          return Heard("label|probe");
        },
        20s))
        << "the listener hears nothing of the station";
    lines_.clear();
  }
  ~ListenerOnTheBus() {
    listener_.kill();
    listener_.waitForFinished();
  }

  // A label's name was heard that starts with start.
  bool Heard(const std::string& start) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const std::string& line) {
      return line.rfind(start, 0) == 0 || line.rfind("name:" + start, 0) == 0;
    });
  }
  bool WaitToHear(const std::string& start) {
    return station_.WaitUntil([&] { return Heard(start); }, 20s);
  }
  std::string All() const {
    std::string all;
    for (const std::string& line : lines_) all += line + "\n";
    return all;
  }

 private:
  StationDriver& station_;
  QProcess listener_;
  std::vector<std::string> lines_;
};

class AccessibilityBus : public EndToEndTest {
 protected:
  AccessibilityBus() { UseSource(kSaneTestDevice); }

  StationDriver& LaunchOnTheBus() {
    StationDriver& s = Launch();
    EXPECT_TRUE(s.WaitUntil([] { return QAccessible::isActive(); }, 10s))
        << "Qt's AT-SPI bridge is not active: run the test through on_accessibility_bus.sh";
    return s;
  }
  // The one-second timer that shows "Scanning Page ..." ticks often, so that a page of
  // the test backend is seen in transfer.
  static void TickOften(StationDriver& s) {
    auto* timer = s.Window().findChild<QTimer*>("Timer1");
    ASSERT_NE(timer, nullptr);
    timer->setInterval(5);
  }
  // Every push button, check box and option button that can be used now is reached by
  // Tab and named by its caption (the OCR box by the words beside it).
  static void ExpectEveryButtonReachedByTabAndNamed(StationDriver& s) {
    for (Control* control : s.Model().Controls()) {
      const ControlKind kind = control->Kind();
      if (kind != ControlKind::Button && kind != ControlKind::CheckBox && kind != ControlKind::OptionButton) continue;
      if (!control->Enabled() || !control->Visible()) continue;
      SCOPED_TRACE(control->Name());
      EXPECT_NO_THROW(s.TabTo(control->Name()));
      const std::string caption = control->Text().empty() ? "Text Recognition" : control->Text();
      EXPECT_EQ(NameOf(s.WidgetOf(control->Name())), caption);
    }
  }
};

TEST_F(AccessibilityBus, AScreenReaderReadsTheStatusAndMessageLinesAndHearsThemChangeThroughAJob) {
  StationDriver& s = LaunchOnTheBus();
  QWidget& status = s.WidgetOf("lblStatus");
  EXPECT_EQ(NameOf(status), kReadyLine);
  EXPECT_EQ(Accessible(status).text(QAccessible::Description).toStdString(), "Status");
  EXPECT_EQ(Accessible(s.WidgetOf("lblMessage")).text(QAccessible::Description).toStdString(), "Message");
  s.Choose("cmbScanTo", "ALICE");
  s.Choose("cmbFeeder", "Scan from SheetFeeder");  // ten sheets
  TickOften(s);
  ListenerOnTheBus reader(s);

  // What a screen reader reads at each page the scanner delivers.
  std::vector<std::string> readWhileScanning;
  const auto subscription =
      s.Model().TxtPages.Subscribe([&](const Control&) { readWhileScanning.push_back(NameOf(status)); });
  s.Click("CmdStartJob");
  s.Model().TxtPages.Unsubscribe(subscription);
  ASSERT_EQ(JobCommands(), kOpen) << s.Text("lblStatus");
  EXPECT_TRUE(std::any_of(readWhileScanning.begin(), readWhileScanning.end(),
                          [](const std::string& name) { return name.rfind("Scanning Page ", 0) == 0; }));
  EXPECT_EQ(NameOf(status), kEmptyScanner);
  EXPECT_TRUE(reader.WaitToHear(std::string("label|") + kEmptyScanner)) << reader.All();
  EXPECT_TRUE(reader.Heard("label|Scanning Page ")) << reader.All();

  s.Click("cmdCloseJob");
  ASSERT_EQ(PdfsIn(Inbox("Alice")), std::vector<std::string>{"Scanner-1.pdf"});
  EXPECT_EQ(NameOf(status), kReadyLine);
  EXPECT_EQ(NameOf(s.WidgetOf("lblMessage")), "Delivered Scanner-1.pdf to ALICE");
  EXPECT_TRUE(reader.WaitToHear("label|" + kReadyLine)) << reader.All();
  EXPECT_TRUE(reader.WaitToHear("label|Delivered Scanner-1.pdf to ALICE")) << reader.All();
  // The preview says which page it shows.
  EXPECT_EQ(Accessible(s.WidgetOf("LEAD1")).text(QAccessible::Description).toStdString(), "Page 10 of the scan job");
  EXPECT_TRUE(s.Boxes().empty()) << s.Boxes()[0].text;
}

// The OCR caption is read by its words and the OCR box through its text, and a screen
// reader hears of each change, whoever makes it.
TEST_F(AccessibilityBus, TheOcrCaptionAndBoxAreReadAndTheirChangesHeard) {
  StationDriver& s = LaunchOnTheBus();
  EXPECT_EQ(NameOf(s.WidgetOf("lblOCR")), s.Text("lblOCR"));
  HeardEvents heard(s);
  s.Model().lblOCR.SetText("Text Recognition is ON/Local");
  s.Model().txtOCR.SetText("2 page(s) waiting for text recognition");
  EXPECT_EQ(heard.NamesAnnounced("lblOCR"), std::vector<std::string>{"Text Recognition is ON/Local"});
  EXPECT_GE(heard.TextChanges("txtOCR"), 1);
  QAccessibleTextInterface* text = Accessible(s.WidgetOf("txtOCR")).textInterface();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(0, text->characterCount()).toStdString(), "2 page(s) waiting for text recognition");
}

// A list filled again with what it showed says nothing, and the separator lines are
// passed over.
TEST_F(AccessibilityBus, ListsThatShowWhatTheyShowedStayQuietAndSeparatorsAreNotAnnounced) {
  StationDriver& s = LaunchOnTheBus();
  s.Choose("cmbScanTo", "ALICE");
  const std::vector<std::string> lists = {"cmbPaper", "cmbResolution", "cmbColor", "cmbDuplex"};
  std::vector<std::string> shown;
  for (const std::string& list : lists) shown.push_back(s.Text(list));
  {
    HeardEvents heard(s);
    s.Click("CmdStartJob");  // sends the settings and fills the lists again
    ASSERT_EQ(JobCommands(), kOpen);
    for (size_t i = 0; i < lists.size(); ++i) {
      SCOPED_TRACE(lists[i]);
      EXPECT_EQ(s.Text(lists[i]), shown[i]);
      EXPECT_EQ(heard.TextChanges(lists[i]), 0);
    }
  }
  for (const char* line : {"Line2", "Line3", "Line4", "Shape1"}) {
    SCOPED_TRACE(line);
    QAccessibleInterface& face = Accessible(s.WidgetOf(line));
    EXPECT_EQ(face.role(), QAccessible::Separator);
    EXPECT_EQ(face.text(QAccessible::Name).toStdString(), "");
    EXPECT_TRUE(face.state().invisible);
  }
}

// Every push button, check box and option button is reached by Tab and named by its
// caption, in the narrow layout and in the wide one of a job; a whole job is done with
// key presses: the user chosen by typing, Space and Enter on the buttons, the title
// prompt answered by keys, focus on the command needed next after each press.
TEST_F(AccessibilityBus, AWholeJobByKeyPressesLandsItsPdf) {
  // Text recognition on (the remote OCR service has a watch folder), so that the
  // language buttons can be used too.
  fs::create_directories(root / "watch/Bob");
  WriteFile(server / "Manager/WatchPath.txt", (root / "watch").string() + ";0\r\n");
  StationDriver& s = LaunchOnTheBus();
  s.Activate();
  const int narrow = s.Window().width();
  ASSERT_TRUE(s.Enabled("optFrench"));
  ExpectEveryButtonReachedByTabAndNamed(s);
  // The job goes without text recognition, as a PDF into the inbox.
  s.TabTo("chkOCR");
  s.Press(Qt::Key_Space);
  ASSERT_EQ(s.Model().chkOCR.Value(), 0);

  std::vector<std::string> focusedInTurn;
  QObject::connect(qApp, &QApplication::focusChanged, &s.Window(), [&] {
    const std::string now = s.Focused();
    if (!now.empty() && (focusedInTurn.empty() || focusedInTurn.back() != now)) focusedInTurn.push_back(now);
  });
  s.TabTo("cmbScanTo");
  s.Type("B");
  EXPECT_EQ(s.Text("cmbScanTo"), "BOB");
  s.TabTo("chkRequestName");
  s.Press(Qt::Key_Space);
  EXPECT_EQ(s.Model().chkRequestName.Value(), 1);
  s.AnswerWithEnter("Enter the document title", "Lease 2027");
  s.TabTo("CmdStartJob");
  focusedInTurn.clear();
  s.Press(Qt::Key_Space);
  ASSERT_EQ(JobCommands(), kOpen) << s.Text("lblStatus");
  // Start disabled itself: focus went to "Cancel Scan" for the run, then to "Close Scan Job".
  ASSERT_TRUE(s.WaitUntil([&] { return s.Focused() == "cmdCloseJob"; }, 5s)) << s.Focused();
  EXPECT_EQ(focusedInTurn, (std::vector<std::string>{"cmdCancelScan", "cmdCloseJob"}));
  // The wide layout with the preview, and the job's own commands.
  EXPECT_GT(s.Window().width(), narrow);
  ExpectEveryButtonReachedByTabAndNamed(s);
  s.TabTo("cmdCloseJob");
  s.Press(Qt::Key_Return);
  EXPECT_EQ(PdfsIn(Inbox("Bob")), std::vector<std::string>{"Lease 2027.pdf"});
  ASSERT_EQ(s.Boxes().size(), 1u);
  EXPECT_EQ(s.Boxes()[0].answer, "Enter");
  // Close disabled itself: focus is back on "Start Scan Job".
  EXPECT_TRUE(s.WaitUntil([&] { return s.Focused() == "CmdStartJob"; }, 5s)) << s.Focused();
}

}  // namespace
}  // namespace folvex::e2e
