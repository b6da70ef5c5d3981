#pragma once
// The Qt view of the main window: builds a widget, menu command or timer for every
// control of the model, keeps each showing what its control says, and hands every
// input of the user to the model. It decides nothing itself.
#include <QMainWindow>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "base/window/frmScanner.h"

namespace folvex {

class ScannerWindow : public QMainWindow {
 public:
  explicit ScannerWindow(frmScanner& model);
  ~ScannerWindow() override;
  ScannerWindow(const ScannerWindow&) = delete;
  ScannerWindow& operator=(const ScannerWindow&) = delete;

 protected:
  // Closing the window by any means unloads the model; the close cannot be refused.
  void closeEvent(QCloseEvent* event) override;

 private:
  // Runs show now and again at every change of the control.
  void Mirror(Control& control, std::function<void()> show);
  void MirrorTimer(Control& control);
  void ShowForm();
  QWidget* ContainerWidget(const Control& control) const;

  frmScanner& model_;
  QWidget* content_;
  std::map<const Control*, QWidget*> widgets_;
  std::vector<std::pair<Control*, Control::SubscriptionId>> subscriptions_;
  bool placed_ = false;  // centred on the screen at the first showing
};

}  // namespace folvex
