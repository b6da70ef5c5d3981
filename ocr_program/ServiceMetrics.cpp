/*
 * Keeps the service's counters and gauges in memory and rewrites the whole metrics file after
 * every change. The constructor writes the zero figures once, and Delivered, Failed, Retried and
 * Looked each update their fields and then call Write. Write renders Text into the named file in
 * the path's folder.
 */
#include "ocr_program/ServiceMetrics.h"

#include <cstdio>
#include <filesystem>

#include "ocr_program/FolderHandle.h"

namespace folvex::ocr_program {

namespace {

// Each metric is a HELP line, a TYPE line, then its samples, each sample line ending in a newline.
std::string Metric(const std::string& name, const std::string& type, const std::string& help,
                   const std::string& samples) {
  return "# HELP " + name + " " + help + "\n# TYPE " + name + " " + type + "\n" + samples;
}

// Keeps six significant digits: 0.1234567 becomes "0.123457" and 1234567.8 becomes "1.23457e+06",
// both forms the text format accepts.
std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

}  // namespace

ServiceMetrics::ServiceMetrics(std::string path) : path_(std::move(path)) { Write(); }

// pages_ is both the pages counter and the summary's count, while seconds is the time of the whole
// image, so the summary gives seconds per page: 3 pages in 6 s add 6 to the sum and 3 to the
// count, a mean of 2 s.
void ServiceMetrics::Delivered(int pages, double seconds) {
  ++documents_;
  pages_ += pages;
  pageSeconds_ += seconds;
  Write();
}

void ServiceMetrics::Failed() {
  ++errors_;
  Write();
}

void ServiceMetrics::Retried() {
  ++retries_;
  Write();
}

// Gauges are replaced by the latest look, not added to.
void ServiceMetrics::Looked(long queuePages, double seconds) {
  queuePages_ = queuePages;
  lookSeconds_ = seconds;
  Write();
}

std::string ServiceMetrics::Text() const {
  return Metric("folvex_ocr_documents_total", "counter", "Documents delivered into the users' inboxes.",
                "folvex_ocr_documents_total " + std::to_string(documents_) + "\n") +
         Metric("folvex_ocr_pages_total", "counter", "Pages of the documents delivered.",
                "folvex_ocr_pages_total " + std::to_string(pages_) + "\n") +
         Metric("folvex_ocr_errors_total", "counter", "Images moved to the error folder.",
                "folvex_ocr_errors_total " + std::to_string(errors_) + "\n") +
         Metric("folvex_ocr_retries_total", "counter", "Images kept queued for another try.",
                "folvex_ocr_retries_total " + std::to_string(retries_) + "\n") +
         Metric("folvex_ocr_queue_pages", "gauge", "Pages waiting in the queue folders.",
                "folvex_ocr_queue_pages " + std::to_string(queuePages_) + "\n") +
         Metric("folvex_ocr_look_seconds", "gauge", "Seconds the last look at the queue folders took.",
                "folvex_ocr_look_seconds " + Number(lookSeconds_) + "\n") +
         Metric("folvex_ocr_page_seconds", "summary", "Seconds of recognition and delivery a page took.",
                "folvex_ocr_page_seconds_sum " + Number(pageSeconds_) + "\nfolvex_ocr_page_seconds_count " +
                    std::to_string(pages_) + "\n");
}

void ServiceMetrics::Write() const {
  if (path_.empty()) return;
  const std::filesystem::path path(path_);
  // A bare file name has no parent path, so it is written into the working directory ".".
  const std::optional<FolderHandle> folder =
      FolderHandle::Open(path.has_parent_path() ? path.parent_path().string() : ".");
  // The figures are for show: a file that cannot be written stops no document.
  if (!folder || !folder->WriteFile(path.filename().string(), Text()))
    std::fprintf(stderr, "folvex-ocr: the metrics file %s cannot be written\n", path_.c_str());
}

}  // namespace folvex::ocr_program
