#pragma once
// The window's option buttons as assistive technology sees them.
namespace folvex {

// Option buttons are announced as radio buttons, named by their caption, with a toggle
// action that chooses them as a click does. Qt names a radio button so only while Qt
// keeps its group exclusive, and then lets Tab reach only the chosen button of the
// group; the window's model keeps them exclusive itself, so each is reached by Tab.
// Installed once a process; later calls do nothing.
void AnnounceOptionButtonsAsRadioButtons();

}  // namespace folvex
