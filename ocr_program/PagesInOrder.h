#pragma once
// A job's pages worked on by several threads at once and finished in page order: each
// worker takes the next page (one worker at a time, so pages are read in order), works
// on it on its own thread, and the calling thread finishes the pages (writes them) in
// the order they were taken. A worker takes no page more than `window` pages ahead of
// the last one finished, so the memory of a job is bounded by the pages in flight, not
// by the job's length.
#include <functional>
#include <optional>

namespace folvex::ocr_program {

// What is left to do with a page once its work is done; run on the calling thread.
using PageFinish = std::function<void()>;
// A page's work, done on a worker's thread, with the worker's number.
using PageWork = std::function<PageFinish(int worker)>;
// Takes the next page of the job, none when the job has none left. Called by one worker
// at a time.
using NextPage = std::function<std::optional<PageWork>()>;

// Runs until every page is finished. A page that fails (taking it, its work or its
// finish) ends the job there: the pages before it are finished, none after it is taken,
// and its exception is thrown here once the workers have stopped.
void WorkOnPagesInOrder(int workers, int window, const NextPage& next);

}  // namespace folvex::ocr_program
