#pragma once
// The program's icon: a page of text crossed by the scanner's light. The window shows it,
// and the build writes it out as the PNG files of the installed desktop entry.
#include <QIcon>
#include <QImage>

namespace folvex {

// The icon drawn on a square of `size` pixels (drawn for 32 and scaled).
QImage ProgramIconImage(int size);

// The icon in the sizes a window manager or task bar may ask for.
QIcon ProgramIcon();

}  // namespace folvex
