#pragma once
// The service's figures in the Prometheus text format, for node_exporter's textfile
// collector: documents, pages, images moved to the errors and retries (counters), the
// pages waiting (a gauge, as WatchPath.txt counts them), the seconds the last look at
// the queues took (a gauge) and the seconds a page took (a summary). The file is written whole and renamed into place,
// so that a reader never sees half of it.
#include <string>

namespace folvex::ocr_program {

class ServiceMetrics {
 public:
  // path: the file; empty keeps no file.
  explicit ServiceMetrics(std::string path);

  // An image delivered as its documents.
  void Delivered(int documents, int pages, double seconds);
  void Failed();
  void Retried();
  // The pages waiting and the seconds the look that counted them took.
  void Looked(long queuePages, double seconds);
  // The text as the file holds it.
  std::string Text() const;

 private:
  void Write() const;

  std::string path_;
  long documents_ = 0;
  long pages_ = 0;
  long errors_ = 0;
  long retries_ = 0;
  long queuePages_ = 0;
  double lookSeconds_ = 0;
  double pageSeconds_ = 0;
};

}  // namespace folvex::ocr_program
