#pragma once
// The printer port on Qt Print Support: the system's default printer (CUPS on Linux).
// A document begins with the first operation and goes to the printer at EndDoc.
#include <QFont>
#include <QPainter>
#include <QPrinter>
#include <memory>

#include "ports/Printer.h"

namespace folvex::printing::qt {

class QtPrinter : public Printer {
 public:
  QtPrinter();
  ~QtPrinter() override;

  void SetFontSize(double points) override;
  void SetFontName(const std::string& name) override;
  void PrintText(double leftInches, double topInches, const std::string& text) override;
  void EndDoc() override;
  void KillDoc() override;

 private:
  // The painter of the document under way; begins one on the default printer first.
  QPainter& Document();
  void Forget();

  QFont font_;
  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<QPainter> painter_;
};

}  // namespace folvex::printing::qt
