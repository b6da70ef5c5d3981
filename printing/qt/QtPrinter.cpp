/*
 * Implements the printer port on Qt's default printer, starting each document lazily: every
 * drawing call goes through Document(), which on first use opens a high-resolution QPrinter for
 * the default printer and begins a QPainter on it with the current font. EndDoc finishes the
 * painter and sends the page, while KillDoc aborts it. Both then drop printer and painter through
 * Forget, so the next call starts a fresh document. font_ is not reset by Forget, so a chosen name
 * and size carry into later documents.
 */
#include "printing/qt/QtPrinter.h"

#include <QPrinterInfo>

#include "base/StationError.h"

namespace folvex::printing::qt {

QtPrinter::QtPrinter() {
  // Where Arial is not installed, fontconfig gives its metric twin, Liberation Sans.
  font_.setFamily("Arial");
}

// A document still under way when the port is destroyed is discarded, not sent.
QtPrinter::~QtPrinter() { KillDoc(); }

QPainter& QtPrinter::Document() {
  if (painter_) return *painter_;
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  // kErrPrinter is the number the separator page turns into its "no default printer" message.
  if (info.isNull()) throw base::StationError(base::kErrPrinter, "Printer error");
  printer_ = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  if (!printer_->isValid()) {
    const QString name = info.printerName();
    // Dropping the unusable printer lets the next call try the default printer afresh.
    Forget();
    throw base::ComponentError("The printer " + name.toStdString() + " cannot be used");
  }
  painter_ = std::make_unique<QPainter>();
  if (!painter_->begin(printer_.get())) {
    const QString name = info.printerName();
    Forget();
    throw base::ComponentError("The printer " + name.toStdString() + " did not start the document");
  }
  painter_->setFont(font_);
  return *painter_;
}

void QtPrinter::SetFontSize(double points) {
  // Document() comes first, so setting the font also begins the document; the font is applied to
  // the painter as well, so the next PrintText uses it.
  QPainter& painter = Document();
  font_.setPointSizeF(points);
  painter.setFont(font_);
}

void QtPrinter::SetFontName(const std::string& name) {
  QPainter& painter = Document();
  font_.setFamily(QString::fromStdString(name));
  painter.setFont(font_);
}

void QtPrinter::PrintText(double leftInches, double topInches, const std::string& text) {
  QPainter& painter = Document();
  // The painter's origin is the printable area's top-left corner, in device pixels.
  const double dpi = printer_->resolution();
  // The huge box with TextDontClip places the text by its top-left corner without wrapping or
  // cutting it; at 600 dpi, 1.5 inches gives x = 900 pixels.
  const QRectF box(leftInches * dpi, topInches * dpi, 1e6, 1e6);
  painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, QString::fromStdString(text));
}

void QtPrinter::EndDoc() {
  QPainter& painter = Document();
  const bool ended = painter.end();
  // The name is read before Forget destroys printer_.
  const QString name = printer_->printerName();
  Forget();
  if (!ended) throw base::ComponentError("The printer " + name.toStdString() + " did not take the document");
}

void QtPrinter::KillDoc() {
  // Only an active painter has a job to abort; with no document this just clears the pointers.
  if (printer_ && painter_ && painter_->isActive()) {
    printer_->abort();
    painter_->end();
  }
  Forget();
}

void QtPrinter::Forget() {
  painter_.reset();
  printer_.reset();
}

}  // namespace folvex::printing::qt
