// make-text-tiff bw|colour PAGES DPI OUT.tif OUT.txt [SKEW [LAYOUT]]: a multi-page TIFF of A4
// pages of printed text (11 point Liberation Serif, as an office letter), stored as the
// station stores scanned pages, and the text printed on them in reading order, one line
// per printed line, a form feed after each page. Twenty different pages repeat; the words
// come from a fixed list in a fixed order, so every run makes the same pages. With SKEW
// the text is printed turned clockwise by that many degrees, as a sheet fed askew is
// scanned. LAYOUT: plain (the default); speckled (dust and toner specks over the page);
// small (7 point print, closer lines); columns (two columns of shorter lines, the left
// one read first).
#include <tiffio.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "bench/BenchTiffPage.h"

namespace {

enum class Layout { kPlain, kSpeckled, kSmall, kColumns };

constexpr int kDifferentPages = 20;
constexpr int kLinesPerPage = 40;
constexpr int kWordsPerLine = 11;

const char* const kWords[] = {
    "account",   "address",  "agreement", "amount",    "annual",    "approval",   "archive",   "balance",   "board",
    "budget",    "building", "business",  "central",   "claim",     "client",     "committee", "company",   "contract",
    "copy",      "cost",     "customer",  "date",      "delivery",  "department", "deposit",   "director",  "document",
    "due",       "estimate", "export",    "file",      "finance",   "form",       "freight",   "general",   "goods",
    "insurance", "invoice",  "item",      "journal",   "letter",    "license",    "list",      "manager",   "meeting",
    "member",    "minutes",  "month",     "notice",    "number",    "office",     "order",     "owner",     "page",
    "paid",      "payment",  "pension",   "period",    "policy",    "price",      "project",   "property",  "purchase",
    "quarter",   "receipt",  "record",    "reference", "refund",    "register",   "rent",      "report",    "request",
    "salary",    "schedule", "service",   "shipment",  "signature", "statement",  "stock",     "supplier",  "tax",
    "terms",     "total",    "transfer",  "travel",    "unit",      "value",      "vendor",    "warehouse", "year"};
constexpr int kWordCount = sizeof kWords / sizeof kWords[0];

// Two columns hold twice the lines, of four words each.
std::vector<std::string> PageLines(int page, Layout layout) {
  const bool columns = layout == Layout::kColumns;
  std::vector<std::string> lines;
  unsigned state = 2654435761u * static_cast<unsigned>(page + 1);
  for (int l = 0; l < kLinesPerPage * (columns ? 2 : 1); ++l) {
    std::string line;
    for (int w = 0; w < (columns ? 4 : kWordsPerLine); ++w) {
      state = state * 1103515245u + 12345u;
      line += (w ? " " : "") + std::string(kWords[(state >> 8) % kWordCount]);
    }
    if (l % 5 == 0) line += " " + std::to_string(1000 + page * 37 + l);
    lines.push_back(line);
  }
  return lines;
}

folvex::pages::PageImage Render(const std::vector<std::string>& lines, double dpi, bool colour, double skew,
                                Layout layout) {
  QImage image(static_cast<int>(8.27 * dpi), static_cast<int>(11.69 * dpi), QImage::Format_RGB888);
  image.fill(colour ? QColor(250, 246, 236) : QColor(Qt::white));
  QPainter painter(&image);
  painter.translate(image.width() / 2.0, image.height() / 2.0);
  painter.rotate(skew);
  painter.translate(-image.width() / 2.0, -image.height() / 2.0);
  const double points = layout == Layout::kSmall ? 7 : 11;
  QFont font("Liberation Serif");
  font.setPixelSize(static_cast<int>(dpi * points / 72));
  painter.setFont(font);
  painter.setPen(colour ? QColor(30, 40, 110) : QColor(Qt::black));
  const size_t perColumn = layout == Layout::kColumns ? lines.size() / 2 : lines.size();
  for (size_t l = 0; l < lines.size(); ++l) {
    const double left = l < perColumn ? 0.9 : 4.4;
    const double top = 1.0 + static_cast<double>(l % perColumn) * points * 15 / 11 / 72;
    painter.drawText(QPointF(dpi * left, dpi * top), QString::fromStdString(lines[l]));
  }
  if (layout == Layout::kSpeckled) {
    // Specks of 1.5 to 4.5 pixels across at 300 dpi, as dust and toner leave on a scan,
    // the same on every run.
    painter.resetTransform();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour ? QColor(60, 60, 60) : QColor(Qt::black));
    unsigned state = 12345;
    for (int speck = 0; speck < 3000; ++speck) {
      const auto next = [&] { return (state = state * 1103515245u + 12345u) >> 8; };
      const double x = next() % image.width(), y = next() % image.height();
      const double radius = dpi * (1 + next() % 3) / 400.0;
      painter.drawEllipse(QPointF(x, y), radius, radius);
    }
  }
  painter.end();
  folvex::pages::PageImage page = folvex::pages::PageImage::Blank(image.width(), image.height(), colour ? 24 : 1, dpi);
  for (int r = 0; r < image.height(); ++r) {
    const uchar* in = image.constScanLine(r);
    uint8_t* out = page.Row(r);
    if (colour) {
      std::memcpy(out, in, page.BytesPerRow());
      continue;
    }
    for (int x = 0; x < image.width(); ++x)
      if (in[3 * x] + in[3 * x + 1] + in[3 * x + 2] < 3 * 128) out[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
  }
  return page;
}

}  // namespace

int main(int argc, char** argv) {
  const char* const layouts[] = {"plain", "speckled", "small", "columns"};
  int layout = 0;
  while (argc == 8 && layout < 4 && std::strcmp(argv[7], layouts[layout]) != 0) ++layout;
  if (argc < 6 || argc > 8 || layout == 4 || (std::strcmp(argv[1], "bw") != 0 && std::strcmp(argv[1], "colour") != 0)) {
    std::cerr << "usage: make-text-tiff bw|colour PAGES DPI OUT.tif OUT.txt [SKEW [plain|speckled|small|columns]]\n";
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  const bool colour = std::strcmp(argv[1], "colour") == 0;
  const int pages = std::atoi(argv[2]);
  const double dpi = std::atof(argv[3]);
  const double skew = argc >= 7 ? std::atof(argv[6]) : 0.0;
  TIFF* tif = TIFFOpen(argv[4], "w");
  std::ofstream text(argv[5]);
  if (!tif || !text) return 1;
  std::vector<folvex::pages::PageImage> rendered;
  for (int i = 0; i < pages; ++i) {
    const std::vector<std::string> lines = PageLines(i % kDifferentPages, Layout(layout));
    if (static_cast<int>(rendered.size()) <= i % kDifferentPages)
      rendered.push_back(Render(lines, dpi, colour, skew, Layout(layout)));
    if (!folvex::bench::WriteBenchPage(tif, rendered[i % kDifferentPages])) return 1;
    for (const std::string& line : lines) text << line << '\n';
    text << '\f';
  }
  TIFFClose(tif);
  return text.good() ? 0 : 1;
}
