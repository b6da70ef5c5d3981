#pragma once
// One Qt widget per control of the window model: made to the control's kind, showing
// what the model says, and reporting the user's input back to the model.
#include <QWidget>

#include "window/Control.h"

namespace folvex {

// A widget for the control inside parent, already showing the control's state; nullptr
// for kinds that are no widget (the form, menus, timers).
QWidget* CreateControlWidget(Control& control, QWidget* parent);

// Makes the widget show the control's current state. Emits no input signals.
void ShowControl(const Control& control, QWidget& widget);

}  // namespace folvex
