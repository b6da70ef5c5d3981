// Closing the window by any means runs the shutdown: the close box, File > Exit, and
// the termination signals of a desktop logging out or of Ctrl+C.
#include <QAction>
#include <QCoreApplication>
#include <csignal>
#include <functional>

#include "app/qt/TerminationSignals.h"
#include "settings/StationFolders.h"
#include "tests/qt/WindowTest.h"

namespace folvex::test {
namespace {

struct WayToClose {
  const char* name;
  std::function<void(WindowTest&)> close;
};

void PrintTo(const WayToClose& way, std::ostream* out) { *out << way.name; }

void Signal(int number) {
  raise(number);
  // The signal reaches the window through the event loop, within a few passes.
  for (int pass = 0; pass < 100; ++pass) QCoreApplication::processEvents();
}

class ShutdownTest : public WindowTest, public ::testing::WithParamInterface<WayToClose> {
 protected:
  TerminationSignals termination{[this] { model.Unload(); }};
};

TEST_P(ShutdownTest, ClosingRunsTheShutdownOnce) {
  // The local OCR marker is what the shutdown deletes first.
  model.folders.sTempSettingsPath = (root / "work").string();
  const std::string marker = WriteFile(root / "work" / "Run.000", "");
  model.form.SetVisible(true);
  GetParam().close(*this);

  EXPECT_TRUE(model.Unloaded());
  EXPECT_TRUE(desktop.ended);
  EXPECT_FALSE(std::filesystem::exists(marker));
  // A second close does not run the shutdown again.
  WriteFile(marker, "");
  GetParam().close(*this);
  EXPECT_TRUE(std::filesystem::exists(marker));
}

INSTANTIATE_TEST_SUITE_P(
    EveryWay, ShutdownTest,
    ::testing::Values(WayToClose{"CloseBox", [](WindowTest& t) { t.view.close(); }},
                      WayToClose{"FileExit", [](WindowTest& t) { t.ViewOf<QAction>(t.model.mnuExit).trigger(); }},
                      WayToClose{"Sigterm", [](WindowTest&) { Signal(SIGTERM); }},
                      WayToClose{"Sigint", [](WindowTest&) { Signal(SIGINT); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace folvex::test
