#include "ui/HeardToggle.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPushButton>

#include "ui/HeardAs.h"

namespace ostra::ui {

namespace {

const char* const kHeardPressed = "ostraHeardPressed";

class ToggleAccessible : public QAccessibleWidget {
  public:
    // Qt 6.4 has no toggle button role for assistive tools (a checkable button stays a push
    // button, whose pressed state a screen reader does not speak): a check box is the two-state
    // control they know.
    explicit ToggleAccessible(QPushButton* button)
        : QAccessibleWidget(button, QAccessible::CheckBox) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = widget()->property(kHeardPressed).toBool();
        return state;
    }
    QString text(QAccessible::Text t) const override {
        const QString own = QAccessibleWidget::text(t);
        return t == QAccessible::Name && own.isEmpty() ? Button()->text() : own;
    }
    QStringList actionNames() const override {
        return QStringList{toggleAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == toggleAction() || action == pressAction()) {
            Button()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

  private:
    QPushButton* Button() const { return static_cast<QPushButton*>(widget()); }
};

}  // namespace

void HearAsToggle(QPushButton* button) {
    HearAs(button, [](QWidget* w) -> QAccessibleInterface* {
        return new ToggleAccessible(static_cast<QPushButton*>(w));
    });
}

void SetHeardPressed(QPushButton* button, bool pressed) {
    if (button->property(kHeardPressed).toBool() == pressed) {
        return;
    }
    button->setProperty(kHeardPressed, pressed);
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(button, changed);
    QAccessible::updateAccessibility(&event);
}

}  // namespace ostra::ui
