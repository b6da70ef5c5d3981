/*
 * Draws test pages with Qt from a TextPage and writes them as TIFF files, and offers shell and PDF
 * helpers for the tests. Drawn paints the text lines skewed about the page centre, then adds marks
 * and dark edges unskewed, then turns the whole image by quarter turns. WriteTextPage encodes that
 * image either as colour JPEG or as 1-bit CCITT G4 after a threshold. PdfWords runs pdftotext
 * through RunCommand and splits its output with WordsOf, so the words come back lower case with
 * edge punctuation dropped.
 */
#include "TextPages.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <tiff.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTransform>
#include <cstdio>
#include <random>
#include <stdexcept>

#include "pages/PageEncoders.h"

namespace folvex::ocr_program::testing {

namespace {

// Dust and the shadow of the sheet's edge; a signature's scribble; a round stamp.
void DrawMarks(QPainter& painter, const TextPage& page, const QSize& size) {
  const double dpi = page.dpi;
  switch (page.marks) {
    case TextPage::Marks::kNone:
      return;
    case TextPage::Marks::kDustAndShadow: {
      painter.fillRect(QRectF(0, 0, 0.12 * dpi, size.height()), QColor(40, 40, 40));
      painter.fillRect(QRectF(0, 0, size.width(), 0.08 * dpi), QColor(60, 60, 60));
      // A fixed seed of 7 draws the same 120 specks on every run, so a dusty page is identical
      // across test runs.
      std::mt19937 random(7);
      painter.setPen(Qt::NoPen);
      painter.setBrush(Qt::black);
      for (int speck = 0; speck < 120; ++speck) {
        const double x = std::uniform_real_distribution<>(0, size.width())(random);
        const double y = std::uniform_real_distribution<>(0, size.height())(random);
        const double r = std::uniform_real_distribution<>(0.5, 2.0)(random);
        painter.drawEllipse(QPointF(x, y), r, r);
      }
      return;
    }
    case TextPage::Marks::kSignature: {
      QPainterPath scribble(QPointF(1.0 * dpi, 1.8 * dpi));
      scribble.cubicTo(QPointF(1.3 * dpi, 1.2 * dpi), QPointF(1.5 * dpi, 2.2 * dpi), QPointF(1.8 * dpi, 1.6 * dpi));
      scribble.cubicTo(QPointF(2.0 * dpi, 1.3 * dpi), QPointF(2.2 * dpi, 2.0 * dpi), QPointF(2.6 * dpi, 1.5 * dpi));
      scribble.cubicTo(QPointF(2.8 * dpi, 1.3 * dpi), QPointF(3.0 * dpi, 1.9 * dpi), QPointF(3.4 * dpi, 1.7 * dpi));
      painter.setPen(QPen(Qt::black, 0.015 * dpi));
      painter.drawPath(scribble);
      return;
    }
    case TextPage::Marks::kStamp:
      painter.setPen(QPen(QColor(150, 20, 20), 0.05 * dpi));
      painter.drawEllipse(QPointF(4.0 * dpi, 1.5 * dpi), 0.6 * dpi, 0.6 * dpi);
      painter.drawEllipse(QPointF(4.0 * dpi, 1.5 * dpi), 0.35 * dpi, 0.35 * dpi);
      return;
  }
}

QImage Drawn(const TextPage& page) {
  // Pixel sizes are inches times dpi, truncated: 7 in at 200 dpi gives 1400 px.
  QImage image(static_cast<int>(page.widthInches * page.dpi), static_cast<int>(page.heightInches * page.dpi),
               QImage::Format_RGB888);
  image.fill(Qt::white);
  QPainter painter(&image);
  // Turning about the centre keeps the skewed text on the page; the resetTransform further down
  // limits the skew to the text lines.
  if (page.skewDegrees != 0) {
    painter.translate(image.width() / 2.0, image.height() / 2.0);
    painter.rotate(page.skewDegrees);
    painter.translate(-image.width() / 2.0, -image.height() / 2.0);
  }
  QFont font(QString::fromStdString(page.font));
  // Points become pixels at the page's dpi: 12 pt at 300 dpi is 50 px.
  font.setPixelSize(page.dpi * page.points / 72);
  painter.setFont(font);
  painter.setPen(page.colour ? QColor(20, 20, 120) : QColor(Qt::black));
  // Without a set step, lines are 1.625 font sizes apart: 12 pt at 200 dpi gives 200 * 12 * 1.625
  // / 72, about 54.2 px.
  const double step = page.lineStepInches > 0 ? page.lineStepInches * page.dpi : page.dpi * page.points * 1.625 / 72;
  double x = page.leftInches * page.dpi, y = page.topInches * page.dpi;
  for (const std::string& line : page.lines) {
    painter.drawText(QPointF(x, y), QString::fromStdString(line));
    y += step;
    x += page.indentInches * page.dpi;
  }
  // Marks and dark edges are drawn in the page's own axes, not along the skewed text.
  painter.resetTransform();
  DrawMarks(painter, page, image.size());
  const QColor backing(30, 30, 30);
  const double dpi = page.dpi;
  painter.fillRect(QRectF(0, 0, page.darkLeftInches * dpi, image.height()), backing);
  painter.fillRect(QRectF(image.width() - page.darkRightInches * dpi, 0, page.darkRightInches * dpi, image.height()),
                   backing);
  painter.fillRect(QRectF(0, image.height() - page.darkBottomInches * dpi, image.width(), page.darkBottomInches * dpi),
                   backing);
  painter.end();
  // Each quarter turn rotates the finished image 90 degrees clockwise in Qt's y-down axes, so one
  // or three turns swap width and height.
  if (page.quarterTurns % 4 != 0) image = image.transformed(QTransform().rotate(90.0 * page.quarterTurns));
  return image;
}

}  // namespace

// Three identical lines, each one inch lower and two inches further right than the one before.
TextPage StationSeparatorSheet() {
  TextPage page{{"END OF SCAN JOB", "END OF SCAN JOB", "END OF SCAN JOB"}};
  page.dpi = 150;
  page.widthInches = 8.5;
  page.heightInches = 11;
  page.font = "Liberation Sans";
  page.points = 14;
  page.leftInches = 1.5;
  page.topInches = 4;
  page.lineStepInches = 1;
  page.indentInches = 2;
  return page;
}

void WriteTextPage(const std::string& path, const TextPage& page) {
  const QImage image = Drawn(page);
  // Colour pages are 24-bit and all others 1-bit, and this choice also sets the row length and the
  // compression.
  pages::PageShape shape{image.width(), image.height(), page.colour ? 24 : 1, double(page.dpi), double(page.dpi)};
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot write " + path);
  auto encoder = pages::OpenTiffEncoder(fd, path, shape, page.colour ? COMPRESSION_JPEG : COMPRESSION_CCITTFAX4);
  std::vector<uint8_t> row(shape.BytesPerRow());
  for (int y = 0; y < image.height(); ++y) {
    const uchar* in = image.constScanLine(y);
    if (page.colour) {
      std::copy(in, in + row.size(), row.begin());
    } else {
      std::fill(row.begin(), row.end(), 0);
      for (int x = 0; x < image.width(); ++x)
        if (in[3 * x] + in[3 * x + 1] + in[3 * x + 2] < 3 * 128) row[x >> 3] |= 0x80 >> (x & 7);
    }
    encoder->Row(row.data());
  }
  encoder->Finish();
}

std::vector<std::string> WordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  // Punctuation is stripped at both ends, so "(x)," becomes "x", and a word made only of
  // punctuation is dropped.
  const auto flush = [&] {
    while (!word.empty() && std::ispunct(static_cast<unsigned char>(word.back()))) word.pop_back();
    size_t start = 0;
    while (start < word.size() && std::ispunct(static_cast<unsigned char>(word[start]))) ++start;
    if (start < word.size()) words.push_back(word.substr(start));
    word.clear();
  };
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f') {
      flush();
    } else {
      // Only ASCII A to Z is lowered; the bytes of UTF-8 letters such as É pass unchanged.
      word += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
  }
  flush();
  return words;
}

CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  // Stderr is merged into the output; if popen fails, the default result is returned.
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, got);
  const int status = ::pclose(pipe);
  // A process ended by a signal reports status -1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  // Each quote becomes the sequence that closes the quoting, adds an escaped quote and reopens it:
  // it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::vector<std::string> PdfWords(const std::string& pdf) {
  const CommandResult text = RunCommand("pdftotext -enc UTF-8 " + Quoted(pdf) + " -");
  // A failed pdftotext run yields no words, not its error text.
  if (text.status != 0) return {};
  return WordsOf(text.output);
}

}  // namespace folvex::ocr_program::testing
