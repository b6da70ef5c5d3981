#include "app/qt/ScannerWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

#include "app/icon/ProgramIcon.h"
#include "app/qt/AccessibleControls.h"
#include "app/qt/ControlWidgets.h"
#include "app/qt/MenuBar.h"
#include "app/qt/QtConvert.h"
#include "jobs/JobStates.h"

namespace folvex {

namespace {
// The form's width and height count the window's borders, title bar and menu bar, as
// the desktop the station was designed on drew them; the controls get the rest.
constexpr int kBorderWidths = 6;
constexpr int kTitleMenuAndBorderHeights = 46;

// The controls' places were measured for 8-point text as wide as Arial's; wider faces
// would cut captions off.
QFont WindowFont() {
  QFont font = QApplication::font();
  font.setFamilies({"Liberation Sans", "Arial", "Arimo", "DejaVu Sans Condensed"});
  font.setPointSizeF(8.25);
  return font;
}
}  // namespace

ScannerWindow::ScannerWindow(frmScanner& model)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      model_(model),
      content_(new QWidget(this)) {
  setObjectName(ToQString(model.form.Name()));
  setFont(WindowFont());
  setWindowIcon(ProgramIcon());
  setCentralWidget(content_);
  widgets_[&model.form] = content_;
  InstallAccessibleControls();

  for (auto& [control, action] : BuildMenuBar(model.Controls(), *menuBar())) {
    QAction* shown = action;
    Control* item = control;
    Mirror(*item, [item, shown] { ShowMenuItem(*item, *shown); });
  }
  for (Control* control : model.Controls()) {
    if (control->Kind() == ControlKind::Timer) {
      MirrorTimer(*control);
      continue;
    }
    if (control == &model.form) continue;
    QWidget* widget = CreateControlWidget(*control, ContainerWidget(*control));
    if (widget == nullptr) continue;
    widgets_[control] = widget;
    Mirror(*control, [this, control, widget] {
      // Focus on a control being disabled is taken first, or Qt would hand it to the
      // next widget in the tab order (the page counter after "Start Scan Job").
      if (widget->hasFocus() && !control->Enabled()) {
        widget->clearFocus();
        focusLost_ = true;
      }
      ShowControl(*control, *widget);
      if (control->Kind() == ControlKind::Button || focusLost_) FollowJobWithFocusSoon();
    });
  }
  Mirror(model.form, [this] { ShowForm(); });
  // Focus the person moves ends the following.
  focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now != placedFocus_) placedFocus_ = nullptr;
  });
}

ScannerWindow::~ScannerWindow() {
  // The widgets deleted after this body move the focus: nothing of this class may hear it.
  disconnect(focusWatch_);
  for (auto& [control, id] : subscriptions_) control->Unsubscribe(id);
}

void ScannerWindow::Mirror(Control& control, std::function<void()> show) {
  show();
  subscriptions_.emplace_back(&control, control.Subscribe([show](const Control&) { show(); }));
}

void ScannerWindow::MirrorTimer(Control& control) {
  auto* timer = new QTimer(this);
  timer->setObjectName(ToQString(control.Name()));
  connect(timer, &QTimer::timeout, this, [&control] { control.UserClick(); });
  Mirror(control, [&control, timer] {
    if (!control.Enabled() || control.Interval() <= 0) {
      timer->stop();
      return;
    }
    // A new interval restarts a running timer, so it is set only when it changes.
    if (timer->interval() != control.Interval()) timer->setInterval(control.Interval());
    if (!timer->isActive()) timer->start();
  });
}

void ScannerWindow::FollowJobWithFocusSoon() {
  // Once the handler has set every command: a job state changes them one by one.
  if (followPending_) return;
  followPending_ = true;
  QTimer::singleShot(0, this, [this] {
    followPending_ = false;
    FollowJobWithFocus();
  });
}

void ScannerWindow::FollowJobWithFocus() {
  QWidget* focused = QApplication::focusWidget();
  if (!focusLost_ && (focused == nullptr || focused != placedFocus_)) return;
  QWidget* needed = widgets_.at(&CommandNeededNext(model_));
  // While the job's commands change one by one, the one needed may not be usable yet.
  if (!needed->isEnabled()) return;
  focusLost_ = false;
  if (focused != needed) needed->setFocus(Qt::OtherFocusReason);
  placedFocus_ = needed;
}

QWidget* ScannerWindow::ContainerWidget(const Control& control) const {
  const auto found = widgets_.find(control.Container());
  return found != widgets_.end() ? found->second : content_;
}

void ScannerWindow::ShowForm() {
  const Control& form = model_.form;
  setWindowTitle(ToQString(form.Text()));
  const QRect outer = TwipsToPixels(form.GetPlace());
  content_->setFixedSize(outer.width() - kBorderWidths, outer.height() - kTitleMenuAndBorderHeights);
  setFixedSize(content_->width(), content_->height() + menuBar()->sizeHint().height());
  if (!form.Visible()) {
    hide();
    return;
  }
  if (!placed_) {
    placed_ = true;
    const QRect screenArea = screen()->availableGeometry();
    move(screenArea.left() + std::max(0, (screenArea.width() - width()) / 2),
         screenArea.top() + std::max(0, (screenArea.height() - height()) / 2));
  }
  show();
}

void ScannerWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  if (!model_.Unloaded()) model_.Unload();
}

}  // namespace folvex
