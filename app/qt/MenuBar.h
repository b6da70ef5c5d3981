#pragma once
// The window's menus as the model lists them: a top-level menu that holds commands
// becomes a drop-down menu of the menu bar, one without commands a command of the bar
// itself; "&" in captions marks the access keys.
#include <QAction>
#include <QMenuBar>
#include <map>
#include <vector>

#include "window/Control.h"

namespace folvex {

// Adds every menu control of controls to bar, each reporting its command to the model.
// Returns each menu control's action, already showing the control's state.
std::map<Control*, QAction*> BuildMenuBar(const std::vector<Control*>& controls, QMenuBar& bar);

// Makes the action show the menu control's caption, state and check mark.
void ShowMenuItem(const Control& control, QAction& action);

}  // namespace folvex
