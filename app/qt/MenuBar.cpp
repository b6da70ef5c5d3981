/*
 * Builds the menu bar from the model's flat control list in one pass. Each menu or separator
 * control becomes an action under the QMenu of its container's action, or on the bar when it has
 * no container. Controls that contain others become submenus, and the rest report clicks to the
 * model. A container must come before its items in the list, since at() looks up its action.
 */
#include "app/qt/MenuBar.h"

#include <QMenu>
#include <QSignalBlocker>
#include <algorithm>

#include "app/qt/QtConvert.h"

namespace folvex {

namespace {

bool IsMenuControl(const Control& control) {
  return control.Kind() == ControlKind::Menu || control.Kind() == ControlKind::MenuSeparator;
}

QAction* CreateItem(Control& control, QMenu* menu, QMenuBar& bar, bool holdsCommands) {
  QAction* action = nullptr;
  if (control.Kind() == ControlKind::MenuSeparator) {
    action = menu->addSeparator();
  } else if (holdsCommands) {
    const QString title = ToQString(control.Text());
    action = (menu ? menu->addMenu(title) : bar.addMenu(title))->menuAction();
  } else {
    action = menu ? menu->addAction(QString()) : bar.addAction(QString());
    // After the model has handled the click, the action is shown again. Qt flips a checkable
    // action's mark on trigger, but the model's Value decides it. The lambda holds control by
    // reference, so the control must outlive the action.
    QObject::connect(action, &QAction::triggered, action, [&control, action] {
      control.UserClick();
      ShowMenuItem(control, *action);
    });
  }
  action->setObjectName(ToQString(control.Name()));
  ShowMenuItem(control, *action);
  return action;
}

}  // namespace

std::map<Control*, QAction*> BuildMenuBar(const std::vector<Control*>& controls, QMenuBar& bar) {
  std::map<Control*, QAction*> actions;
  for (Control* control : controls) {
    if (!IsMenuControl(*control)) continue;
    Control* container = control->Container();
    // A menu counts as holding commands when any control in the list names it as its container.
    const bool holdsCommands = std::any_of(controls.begin(), controls.end(),
                                           [control](const Control* c) { return c->Container() == control; });
    QMenu* menu = container ? actions.at(container)->menu() : nullptr;
    actions[control] = CreateItem(*control, menu, bar, holdsCommands);
  }
  return actions;
}

void ShowMenuItem(const Control& control, QAction& action) {
  // The blocker stops the setChecked and other changes below from emitting signals into connected
  // handlers.
  const QSignalBlocker quiet(action);
  if (control.Kind() != ControlKind::MenuSeparator) action.setText(ToQString(control.Text()));
  // A nonzero Value both makes the item checkable and checks it; at zero the item has no check
  // mark at all.
  const bool checked = control.Value() != 0;
  action.setCheckable(checked);
  action.setChecked(checked);
  action.setEnabled(control.Enabled());
  action.setVisible(control.Visible());
}

}  // namespace folvex
