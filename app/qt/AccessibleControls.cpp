/*
 * Registers a Qt accessibility factory that gives radio buttons and the painted line and shape
 * widgets interfaces of their own; for any other object it returns nullptr, leaving Qt's defaults.
 * InstallAccessibleControls installs it once per process.
 */
#include "app/qt/AccessibleControls.h"

#include <QAccessibleWidget>
#include <QRadioButton>

#include "app/qt/PaintedControls.h"

namespace folvex {

namespace {

class PaintedAccessible : public QAccessibleWidget {
 public:
  // The Separator role, no text and the invisible flag together keep the painted widget out of
  // what screen readers read.
  explicit PaintedAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Separator) {}
  QString text(QAccessible::Text) const override { return {}; }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.invisible = true;
    return state;
  }
};

class OptionButtonAccessible : public QAccessibleWidget {
 public:
  explicit OptionButtonAccessible(QRadioButton* option) : QAccessibleWidget(option, QAccessible::RadioButton) {}

  QString text(QAccessible::Text kind) const override {
    // Without an accessible name set, the caption serves as the name with its & removed: "&Color"
    // is read as "Color".
    if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) return Option().text().remove('&');
    return QAccessibleWidget::text(kind);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = true;
    state.checked = Option().isChecked();
    return state;
  }

  QStringList actionNames() const override {
    // A disabled option offers no action, and doAction then ignores any it is sent.
    if (!widget()->isEnabled()) return {};
    return {toggleAction()};
  }

  void doAction(const QString& action) override {
    // Toggle and press both go through click(), so the model hears of the choice as it does from a
    // mouse click.
    if (widget()->isEnabled() && (action == toggleAction() || action == pressAction())) Option().click();
  }

 private:
  QRadioButton& Option() const { return *static_cast<QRadioButton*>(widget()); }
};

QAccessibleInterface* AccessibleControl(const QString&, QObject* object) {
  if (auto* option = qobject_cast<QRadioButton*>(object)) return new OptionButtonAccessible(option);
  auto* widget = qobject_cast<QWidget*>(object);
  if (dynamic_cast<LineWidget*>(widget) != nullptr || dynamic_cast<ShapeWidget*>(widget) != nullptr)
    return new PaintedAccessible(widget);
  return nullptr;
}

}  // namespace

void InstallAccessibleControls() {
  // Once per process: the static's initialiser runs on the first call only.
  [[maybe_unused]] static const bool installed = [] {
    QAccessible::installFactory(AccessibleControl);
    return true;
  }();
}

}  // namespace folvex
