/*
 * Gives every QRadioButton a custom accessibility interface through a process-wide factory. The
 * interface reports the button as checkable with its checked state and names it by its caption
 * without access-key ampersands. While the button is enabled, it also offers a toggle action that
 * clicks it.
 */
#include "app/qt/OptionButtonAccessible.h"

#include <QAccessibleWidget>
#include <QRadioButton>

namespace folvex {

namespace {

class OptionButtonAccessible : public QAccessibleWidget {
 public:
  explicit OptionButtonAccessible(QRadioButton* option) : QAccessibleWidget(option, QAccessible::RadioButton) {}

  QString text(QAccessible::Text kind) const override {
    // An accessible name set on the widget wins; otherwise the caption without "&" is used, so
    // "&Color" reads as "Color".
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
    if (!widget()->isEnabled()) return {};
    return {toggleAction()};
  }

  void doAction(const QString& action) override {
    if (widget()->isEnabled() && (action == toggleAction() || action == pressAction())) Option().click();
  }

 private:
  QRadioButton& Option() const { return *static_cast<QRadioButton*>(widget()); }
};

QAccessibleInterface* OptionButtonFactory(const QString&, QObject* object) {
  auto* option = qobject_cast<QRadioButton*>(object);
  return option != nullptr ? new OptionButtonAccessible(option) : nullptr;
}

}  // namespace

void AnnounceOptionButtonsAsRadioButtons() {
  // The static initializer installs the factory on the first call only.
  static const bool installed = [] {
    QAccessible::installFactory(OptionButtonFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace folvex
