// The OpenMP regions Tesseract opens, run on the calling thread.
//
// Each engine is single-threaded (a job's pages are read side by side, one engine per
// processor: Recognisers.h), yet Tesseract opens an OpenMP region for every time step of
// every text line (LSTM::Forward's four gates as "parallel sections"). With one thread
// a region, libgomp still builds a team and ends it at a barrier that wakes waiters with
// a system call: about 220,000 futex calls a page, a sixth of the processor time (libgomp
// and the kernel in a profile). These definitions, in the program itself, come before
// libgomp's in the dynamic linker's search, so Tesseract's regions run here as plain calls
// on the calling thread: sections one after the other, in order, which OpenMP allows (a
// section may run on any thread of the team, and a team may be one thread).
//
// They stand in for the entry points libtesseract calls (nm -D libtesseract.so: the
// undefined GOMP_ names); a region through any other entry point still runs in libgomp,
// on one thread (main.cpp).

extern "C" {

namespace {
// The sections of the innermost region this thread runs: the next one to give out and
// the last one (numbered from 1; 0 means none left).
thread_local unsigned nextSection = 0, lastSection = 0;
}  // namespace

// "#pragma omp parallel": the region's body, once.
void GOMP_parallel(void (*body)(void*), void* data, unsigned /*threads*/, unsigned /*flags*/) { body(data); }

// "#pragma omp parallel sections": the body takes its sections from GOMP_sections_next
// until it gives 0. A region opened inside a section keeps its own count.
void GOMP_parallel_sections(void (*body)(void*), void* data, unsigned /*threads*/, unsigned sections,
                            unsigned /*flags*/) {
  const unsigned outerNext = nextSection, outerLast = lastSection;
  nextSection = 1;
  lastSection = sections;
  body(data);
  nextSection = outerNext;
  lastSection = outerLast;
}

unsigned GOMP_sections_next() { return nextSection <= lastSection && nextSection != 0 ? nextSection++ : 0; }

// The end of the sections without a barrier: nothing waits on one thread.
void GOMP_sections_end_nowait() {}

}  // extern "C"
