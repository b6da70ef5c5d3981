// The main of every test program with a window: the Qt tests run their windows offscreen
// unless told to use a display. Qt keeps its own settings (a file dialog's history) in the
// user's configuration folder: the tests give it, and every XDG folder, a home of their
// own, so that nothing reaches the real one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
  char pattern[] = "/tmp/folvex-qt-home-XXXXXX";
  const std::filesystem::path home = mkdtemp(pattern);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
  setenv("XDG_STATE_HOME", (home / ".local/state").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", home.c_str(), 1);  // mkdtemp made it private (0700)
  int result = 0;
  {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // Fixed now: tests that move HOME for a while must not move Qt's settings with it.
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
      QSettings::setPath(format, QSettings::UserScope, QString::fromStdString((home / ".config").string()));
    result = RUN_ALL_TESTS();
  }
  std::error_code ec;
  std::filesystem::remove_all(home, ec);  // a private folder in /tmp: one left behind harms nothing
  return result;
}
