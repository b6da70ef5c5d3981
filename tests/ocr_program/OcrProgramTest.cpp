#include "OcrProgramTest.h"

#include <spawn.h>
#include <sys/wait.h>
#include <tiffio.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace folvex::ocr_program::testing {

void OcrProgramTest::SetUp() {
  char pattern[] = "/tmp/folvex-ocr-program-XXXXXX";
  root_ = mkdtemp(pattern);
}

void OcrProgramTest::TearDown() {
  std::error_code error;
  std::filesystem::remove_all(root_, error);
}

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> EntriesOf(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error); !error && it != std::filesystem::directory_iterator();
       it.increment(error))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string RawStrip(const std::string& tiff) {
  TIFF* tif = TIFFOpen(tiff.c_str(), "r");
  if (!tif) return "";
  std::string data(static_cast<size_t>(TIFFRawStripSize(tif, 0)), '\0');
  const tmsize_t got = TIFFReadRawStrip(tif, 0, data.data(), static_cast<tmsize_t>(data.size()));
  TIFFClose(tif);
  return got > 0 ? data.substr(0, static_cast<size_t>(got)) : "";
}

::testing::AssertionResult HasWords(const std::vector<std::string>& pdfWords, const std::vector<std::string>& lines) {
  std::string missing;
  for (const std::string& line : lines)
    for (const std::string& word : WordsOf(line))
      if (std::find(pdfWords.begin(), pdfWords.end(), word) == pdfWords.end()) missing += " " + Quoted(word) + "";
  if (missing.empty()) return ::testing::AssertionSuccess();
  std::string found;
  for (const std::string& word : pdfWords) found += " " + word;
  return ::testing::AssertionFailure() << "missing:" << missing << "; the PDF has:" << found;
}

std::string PdfInfo(const std::string& pdf) {
  const std::string report = RunCommand("pdfinfo -f 1 -l 9999 " + Quoted(pdf)).output;
  std::string squeezed;
  for (char c : report)
    if (c != ' ' || squeezed.empty() || squeezed.back() != ' ') squeezed += c;
  return squeezed;
}

std::string OcrProgram() { return FOLVEX_OCR_PROGRAM; }

pid_t StartOcrProgram(const std::string& argv0, const std::vector<std::string>& args,
                      const std::vector<std::string>& environment) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('=') + 1);
    const bool replaced = std::any_of(environment.begin(), environment.end(),
                                      [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    if (!replaced) env.push_back(text);
  }
  env.insert(env.end(), environment.begin(), environment.end());
  std::vector<std::string> argv = {argv0};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> argvp, envp;
  for (std::string& a : argv) argvp.push_back(a.data());
  for (std::string& e : env) envp.push_back(e.data());
  argvp.push_back(nullptr);
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, OcrProgram().c_str(), nullptr, nullptr, argvp.data(), envp.data()) != 0) return -1;
  return pid;
}

bool EndedWell(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace folvex::ocr_program::testing
