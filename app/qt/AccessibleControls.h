#pragma once
// How the window's controls meet assistive technology where Qt's own accessible
// interfaces do not fit them.
namespace folvex {

// Installs, once a process (later calls do nothing):
// - the painted controls (lines, shapes) as unnamed separators that are not showing, so
//   that screen readers pass over them; Qt would announce a line inside a frame as a
//   filler named by the frame's title;
// - option buttons as radio buttons named by their caption, with a toggle action that
//   chooses them as a click does. Qt calls a radio button so only while it keeps their
//   group exclusive, and then lets Tab reach only the chosen button of the group; the
//   window's model keeps them exclusive itself, so that each is reached by Tab.
void InstallAccessibleControls();

}  // namespace folvex
