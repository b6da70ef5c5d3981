// Writes the program's icon as a PNG file of the given size, for the desktop entry's icon
// theme folders:  folvex-program-icon SIZE OUT.png
#include <QImage>
#include <cstdio>
#include <cstdlib>

#include "app/icon/ProgramIcon.h"

int main(int argc, char** argv) {
  const int size = argc == 3 ? std::atoi(argv[1]) : 0;
  if (size <= 0) {
    std::fprintf(stderr, "usage: folvex-program-icon SIZE OUT.png\n");
    return 2;
  }
  if (!folvex::ProgramIconImage(size).save(argv[2], "PNG")) {
    std::fprintf(stderr, "folvex-program-icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
