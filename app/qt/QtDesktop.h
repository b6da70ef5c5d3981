#pragma once
// The desktop port in Qt: modal boxes, prompts and pickers over the main window, the
// mouse pointer, pending events and the end of the program.
#include <QPointer>
#include <QWidget>

#include "ports/Desktop.h"

namespace folvex {

class QtDesktop : public Desktop {
 public:
  void SetParentWindow(QWidget* window) { parent_ = window; }

  MsgBoxResult MsgBox(const std::string& text, int style, const std::string& title) override;
  std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                      const std::string& defaultText) override;
  std::string BrowseForFolder(const std::string& title) override;
  std::optional<std::string> ChooseSource(const std::vector<std::string>& sources, const std::string& current) override;
  bool ShowSourceOptions(SourceOptionsForm& form) override;
  void SetMousePointer(MousePointer pointer) override;
  void DoEvents() override;
  // Leaves every running event loop; the program's main returns afterwards.
  void EndProgram() override;

 private:
  QPointer<QWidget> parent_;
  bool hourglass_ = false;
};

}  // namespace folvex
