#pragma once
// The desktop port in Qt: modal boxes and prompts over the main window.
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
  std::optional<std::string> ChooseSource(const std::vector<std::string>& sources,
                                          const std::string& current) override;
  bool ShowSourceOptions(SourceOptionsForm& form) override;
  void SetMousePointer(MousePointer pointer) override;
  void DoEvents() override;
  void EndProgram() override;

 private:
  QPointer<QWidget> parent_;
  bool hourglass_ = false;
};

}  // namespace folvex
