// The paper source and paper size lists: filled from what the open source offers,
// preset from the saved preferences, and sent to the scanner on the user's choice.
#include <array>
#include <string>

#include "base/Text.h"
#include "diagnostics/Reported.h"
#include "ports/Ports.h"
#include "scanner/PaperSettings.h"
#include "scanner/SavedFields.h"
#include "scanner/ScannerSelection.h"
#include "scanner/ScannerSettings.h"
#include "scanner/ScannerState.h"
#include "scanner/TwainPort.h"
#include "window/frmScanner.h"

namespace folvex {

namespace {

constexpr const char* kSheetFeeder = "Scan from SheetFeeder";
constexpr const char* kUnavailable = "Paper Size: Unavailable";

struct PaperEntry {
  int twss;
  const char* entry;
};

constexpr std::array<PaperEntry, 14> kPaperEntries{{
    {TWSS_A4, "Paper Size: A4"},
    {TWSS_JISB5, "Paper Size: B5"},
    {TWSS_USLETTER, "Paper Size: US Letter"},
    {TWSS_USLEGAL, "Paper Size: US Legal"},
    {TWSS_A5, "Paper Size: A5"},
    {TWSS_ISOB4, "Paper Size: B4"},
    {TWSS_ISOB6, "Paper Size: B6"},
    {TWSS_USLEDGER, "Paper Size: US Ledger"},
    {TWSS_USEXECUTIVE, "Paper Size: US Executive"},
    {TWSS_A3, "Paper Size: A3"},
    {TWSS_ISOB3, "Paper Size: B3"},
    {TWSS_A6, "Paper Size: A6"},
    {TWSS_C4, "Paper Size: C4"},
    {TWSS_C5, "Paper Size: C5"},
}};

// The list entry of a TWSS value; null when the value has none.
const char* EntryOf(int twss) {
  for (const PaperEntry& paper : kPaperEntries)
    if (paper.twss == twss) return paper.entry;
  return nullptr;
}

// The TWSS value of a shown text; 0 for any other text.
int TwssOf(const std::string& text) {
  for (const PaperEntry& paper : kPaperEntries)
    if (base::EqualsIgnoreCase(text, paper.entry)) return paper.twss;
  return TWSS_NONE;
}

// What the list shows for the current size: the entry, "Unavailable" for none or an
// unknown size, nothing for the sizes the list leaves out.
std::string ShownSize(int twss) {
  if (const char* entry = EntryOf(twss)) return entry;
  if (twss == TWSS_NONE || twss > TWSS_C5) return kUnavailable;
  return "";
}

// The marker shows a size that is neither A4 nor US Letter.
bool NonDefaultSize(int twss) { return twss == TWSS_JISB5 || (twss >= TWSS_USLEGAL && twss <= TWSS_C5); }

int CurrentSize(const CapContainer& sizes) { return static_cast<int>(CONTAINER_CurrentValue(sizes)); }

}  // namespace

void scanner::SetPaperSource(frmScanner& w) {
  diagnostics::RunReported("SetPaperSource", [&](diagnostics::Step& step) {
    const Control::Refill refill(w.cmbFeeder);  // told once, and only when it shows something else
    step(1);
    w.cmbFeeder.SetEnabled(true);
    w.cmbFeeder.Clear();
    scanner::CheckTwainSource();
    ScannerLibrary& twain = scanner::Twain();

    step(2);
    if (twain.TWAIN_HasFeeder() == 1) {
      w.cmbFeeder.AddItem(kSheetFeeder);
      if (twain.TWAIN_IsFeederSelected() == 1) {
        w.cmbFeeder.SetText(kSheetFeeder);
        w.scannerState.iniFeeder = "1";
      } else if (scanner::SavedAs(w.scannerState.iniFeeder, "1")) {
        twain.TWAIN_SelectFeeder(1);
        w.cmbFeeder.SetText(kSheetFeeder);
      } else {
        twain.TWAIN_SelectFeeder(0);
      }
    }

    step(3);
    if (twain.TWAIN_ProbablyHasFlatbed() == 1) {
      w.cmbFeeder.AddItem("Scan from Flatbed");
      if (twain.TWAIN_IsFeederSelected() == 0) {
        twain.TWAIN_SelectFeeder(0);
        w.cmbFeeder.SetText("Scan from FlatBed");
        w.scannerState.iniFeeder = "0";
      }
    }

    step(4);
    if (twain.TWAIN_HasFeeder() == 0 && twain.TWAIN_ProbablyHasFlatbed() == 0) {
      w.cmbFeeder.SetText("Scan from Default Source");
      w.cmbFeeder.SetEnabled(false);
      w.scannerState.iniFeeder = "0";
    }
  });
}

void frmScanner::cmbFeeder_Click() {
  diagnostics::RunReported("cmbFeeder_Click", [&](diagnostics::Step& step) {
    step(1);
    scanner::CheckTwainSource();
    const std::string shown = cmbFeeder.Text();
    step(2);
    if (base::EqualsIgnoreCase(shown, kSheetFeeder)) {
      scanner::Twain().TWAIN_SelectFeeder(1);
    } else if (base::EqualsIgnoreCase(shown, "Scan from Flatbed")) {
      scanner::Twain().TWAIN_SelectFeeder(0);
    } else {
      return;
    }
    // Feeder and flatbed may offer different sizes.
    step(3);
    scanner::SetPaperSize(*this);
  });
}

namespace scanner {

void SetPaperSize(frmScanner& w) {
  diagnostics::RunReported("SetPaperSize", [&](diagnostics::Step& step) {
    const Control::Refill refill(w.cmbPaper);  // told once, and only when it shows something else
    step(1);
    scanner::CheckTwainSource();
    ScannerLibrary& twain = scanner::Twain();
    w.cmbPaper.SetEnabled(true);
    w.cmbPaper.Clear();

    step(2);
    if (twain.TWAIN_IsCapAvailable(ICAP_SUPPORTEDSIZES) == 0) {
      w.cmbPaper.SetText(kUnavailable);
      w.cmbPaper.SetEnabled(false);
      w.lblLetter.SetVisible(false);
      w.scannerState.iniPaperSize.clear();
      return;
    }

    step(3);
    CapContainer sizes = twain.TWAIN_Get(ICAP_SUPPORTEDSIZES);
    int current = CurrentSize(sizes);
    const auto fallBackToLetter = [&] {
      twain.TWAIN_SetPaperSize(TWSS_USLETTER);
      sizes = twain.TWAIN_Get(ICAP_SUPPORTEDSIZES);
      current = CurrentSize(sizes);
    };

    step(4);
    if (current != TWSS_NONE) {
      const double saved = base::Val(w.scannerState.iniPaperSize);
      if (saved > 0 && CONTAINER_ContainsValue(sizes, saved)) {
        if (twain.TWAIN_SetPaperSize(static_cast<int>(saved)) == 1) current = static_cast<int>(saved);
      } else {
        fallBackToLetter();
      }
    }
    step(5);
    if (current == TWSS_NONE) fallBackToLetter();

    step(6);
    w.cmbPaper.SetText(ShownSize(current));
    w.scannerState.iniPaperSize = std::to_string(current);

    step(7);
    for (int n = 1; n <= 29; ++n)
      if (CONTAINER_ContainsValue(sizes, n) && EntryOf(n)) w.cmbPaper.AddItem(EntryOf(n));

    step(8);
    w.lblLetter.SetVisible(NonDefaultSize(current));
    step(9);
    w.chkAutoTrim.SetEnabled(current == TWSS_USLEGAL);
  });
}

}  // namespace scanner

void frmScanner::cmbPaper_Click() {
  diagnostics::RunReported("cmbPaper_Click", [&](diagnostics::Step& step) {
    step(1);
    const std::string shown = cmbPaper.Text();
    const int twss = TwssOf(shown);

    step(2);
    scanner::CheckTwainSource();
    step(3);
    if (scanner::Twain().TWAIN_SetPaperSize(twss) != 1) {
      Ports().desktop->MsgBox(
          "The selected scanner did not accept the request for change in paper size. Try using \"Scan with "
          "Options\" instead.",
          vbCritical, "Scanner Error");
      // The next fill falls back to US Letter.
      scannerState.iniPaperSize = "0";
      return;
    }

    step(4);
    scannerState.iniPaperSize = std::to_string(twss);
    lblLetter.SetVisible(!base::EqualsIgnoreCase(shown, EntryOf(TWSS_A4)) &&
                         !base::EqualsIgnoreCase(shown, EntryOf(TWSS_USLETTER)));
    chkAutoTrim.SetEnabled(base::EqualsIgnoreCase(shown, EntryOf(TWSS_USLEGAL)));
  });
}

}  // namespace folvex
