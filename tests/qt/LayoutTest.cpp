// The two layouts of the window as drawn: the narrow one never shows the preview, the
// wide one shows the page fitted to the preview area; screenshots of both are saved in
// the build folder, and every caption fits its control.
#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include "tests/qt/WindowTest.h"

namespace folvex::test {
namespace {

constexpr QRgb kMagenta = 0xFFFF00FF;

std::shared_ptr<PreviewImage> SolidPage(int width, int height, uint32_t pixel) {
  auto page = std::make_shared<PreviewImage>();
  page->width = width;
  page->height = height;
  page->pixels.assign(static_cast<size_t>(width) * height, pixel);
  return page;
}

// A white page with grey bars where lines of text would be.
std::shared_ptr<PreviewImage> PageWithLines(int width, int height) {
  auto page = SolidPage(width, height, 0xFFFFFFFF);
  for (int y = height / 10; y < height * 9 / 10; y += 30)
    for (int row = y; row < y + 12; ++row)
      for (int x = width / 10; x < width * (y % 7 == 0 ? 6 : 9) / 10; ++x) page->pixels[row * width + x] = 0xFF606060;
  return page;
}

// The smallest rectangle holding every pixel of the colour; empty when there is none.
QRect BoundsOf(const QImage& image, QRgb color) {
  QRect bounds;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == color) bounds |= QRect(x, y, 1, 1);
  return bounds;
}

class LayoutTest : public WindowTest {
 protected:
  QImage Screen() { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); }
  QRect PreviewArea() {
    QWidget& area = ViewOf(model.LEAD1);
    return QRect(area.mapTo(&view, QPoint(0, 0)), area.size());
  }
};

TEST_F(LayoutTest, NarrowLayoutNeverShowsThePreviewEvenWithAPageLoaded) {
  model.lblPreview.SetVisible(false);
  model.LEAD1.SetImage(SolidPage(100, 200, kMagenta));
  model.form.SetVisible(true);
  EXPECT_TRUE(BoundsOf(Screen(), kMagenta).isEmpty());

  model.form.SetWidth(kWideWidth);
  const QRect shown = BoundsOf(Screen(), kMagenta);
  const QRect area = PreviewArea();
  // Fitted: as tall as the area, half as wide as tall like the page, centred.
  EXPECT_NEAR(shown.height(), area.height(), 2);
  EXPECT_NEAR(shown.width(), area.height() / 2, 2);
  EXPECT_NEAR(shown.center().x(), area.center().x(), 2);
  EXPECT_TRUE(area.contains(shown));

  model.form.SetWidth(kNarrowWidth);
  EXPECT_TRUE(BoundsOf(Screen(), kMagenta).isEmpty());
}

TEST_F(LayoutTest, ClearingThePageResetsThePreview) {
  model.lblPreview.SetVisible(false);
  model.form.SetWidth(kWideWidth);
  model.form.SetVisible(true);
  model.LEAD1.SetImage(SolidPage(300, 200, kMagenta));
  EXPECT_FALSE(BoundsOf(Screen(), kMagenta).isEmpty());
  model.LEAD1.ClearImage();
  EXPECT_TRUE(BoundsOf(Screen(), kMagenta).isEmpty());
}

// The window as a working station shows it, with every marker and the progress bar up.
void FillAsInUse(frmScanner& m) {
  m.form.SetText("Folvex Scan v1.0.0");
  for (const char* user : {"Local Inbox", "Anna Berg", "Marc Dupont"}) m.cmbScanTo.AddItem(user);
  m.cmbScanTo.SetText("Anna Berg");
  const std::pair<Control*, const char*> settings[] = {{&m.cmbFeeder, "Document Feeder"},
                                                       {&m.cmbDuplex, "Duplex OFF"},
                                                       {&m.cmbColor, "Black and White"},
                                                       {&m.cmbResolution, "300 dpi"},
                                                       {&m.cmbPaper, "Letter 8.5 x 11 in."}};
  for (const auto& [list, text] : settings) {
    list->AddItem(text);
    list->SetText(text);
  }
  for (Control* marker : {&m.lblDupON, &m.lblMode, &m.lblRes300, &m.lblLetter, &m.lblSettings})
    marker->SetVisible(true);
  m.chkTrimToSize.Click = nullptr;
  m.chkTrimToSize.SetValue(1);
  m.chkOCR.Click = nullptr;
  m.chkOCR.SetValue(1);
  m.optEnglish.Click = nullptr;
  m.optEnglish.SetValue(1);
  m.lblOCR.SetText("Text Recognition is ON/Local");
  m.txtOCR.SetText("Job 1: 3 pages recognised\r\nJob has been queued\r\n");
  m.lblRes.SetVisible(false);
  m.TxtPages.SetText("Pages: 3");
  m.lblStatus.SetAlignment(TextAlign::Center);
  m.lblStatus.SetText("Scanning Page 4");
  m.Probar.SetWidth(1456);
  m.lblMessage.SetText("The red arrow beside the Scanner Settings indicates non-default settings.");
  m.mnuRemoteScan.SetValue(1);
  m.form.SetVisible(true);
}

TEST_F(LayoutTest, ScreenshotsOfBothLayoutsAreSaved) {
  FillAsInUse(model);
  model.form.SetWidth(kNarrowWidth);
  EXPECT_TRUE(view.grab().save("narrow-layout.png"));
  model.form.SetWidth(kWideWidth);
  EXPECT_TRUE(view.grab().save("wide-layout.png"));
  model.lblPreview.SetVisible(false);
  model.LEAD1.SetImage(PageWithLines(850, 1100));
  EXPECT_TRUE(view.grab().save("wide-layout-with-page.png"));
}

// Whether the caption of a widget fits inside it, so that nothing of it is cut off.
bool CaptionFits(QWidget& widget) {
  if (auto* label = qobject_cast<QLabel*>(&widget); label && !label->wordWrap())  // a leading blank may go
    return label->fontMetrics().horizontalAdvance(label->text().trimmed()) <= label->contentsRect().width();
  if (auto* box = qobject_cast<QAbstractButton*>(&widget); box && box->isCheckable() && !box->text().isEmpty()) {
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    const auto contents =
        qobject_cast<QRadioButton*>(box) ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents;
    return box->fontMetrics().horizontalAdvance(box->text()) <=
           box->style()->subElementRect(contents, &option, box).width();
  }
  if (auto* button = qobject_cast<QPushButton*>(&widget))
    return button->fontMetrics().horizontalAdvance(button->text()) + 8 <= button->width();
  if (auto* frame = qobject_cast<QGroupBox*>(&widget))
    return frame->fontMetrics().horizontalAdvance(frame->title()) + 16 <= frame->width();
  return true;
}

TEST_F(LayoutTest, EveryCaptionFitsItsControl) {
  FillAsInUse(model);
  model.form.SetWidth(kWideWidth);
  for (Control* control : model.Controls()) {
    auto* widget = view.findChild<QWidget*>(QString::fromStdString(control->Name()));
    if (widget != nullptr) {
      EXPECT_TRUE(CaptionFits(*widget)) << control->Name();
    }
  }
}

}  // namespace
}  // namespace folvex::test
