#pragma once
// A folder of its own for each test of the OCR program, and the checks its PDFs share.
#include <gtest/gtest.h>

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TextPages.h"

namespace folvex::ocr_program::testing {

class OcrProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path root_;
};

// The whole content of a file; empty when it cannot be read.
std::string FileText(const std::filesystem::path& path);
void WriteText(const std::filesystem::path& path, const std::string& text);
// Every entry of a folder, hidden ones included, sorted.
std::vector<std::string> EntriesOf(const std::filesystem::path& folder);
// The raw (still compressed) image data of the TIFF file's first page.
std::string RawStrip(const std::string& tiff);
// True when every word is among the PDF's words; lists the missing ones otherwise.
::testing::AssertionResult HasWords(const std::vector<std::string>& pdfWords, const std::vector<std::string>& lines);

// pdfinfo's report of every page of a PDF with each run of blanks made one blank
// ("Pages: 2", "Page 1 rot: 180", "Title: Invoice 7").
std::string PdfInfo(const std::string& pdf);

// The folvex-ocr program under test.
std::string OcrProgram();
// Starts folvex-ocr (named argv0) with the arguments, the environment changed by
// "NAME=value" entries; its process id.
pid_t StartOcrProgram(const std::string& argv0, const std::vector<std::string>& args,
                      const std::vector<std::string>& environment);
// Waits for the program's end; true when it ended with status 0.
bool EndedWell(pid_t pid);

}  // namespace folvex::ocr_program::testing
