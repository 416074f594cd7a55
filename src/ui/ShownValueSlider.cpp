#include "ui/ShownValueSlider.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QSlider>
#include <algorithm>
#include <cmath>

#include "ui/HeardAs.h"

namespace ostra::ui {

namespace {

const char* const kShownBy = "ostraShownBy";

// The number at the start of a shown value ("50%" is 50).
double ShownNumber(const QLabel* label) {
    static const QRegularExpression number(QStringLiteral("^\\s*(-?\\d+(?:[.,]\\d+)?)"));
    const QRegularExpressionMatch match =
        number.match(label != nullptr ? label->text() : QString());
    return match.hasMatch()
               ? match.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble()
               : 0.0;
}

class ShownValueAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    explicit ShownValueAccessible(QSlider* slider)
        : QAccessibleWidget(slider, QAccessible::Slider) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            return Shown() != nullptr ? Shown()->text() : QString::number(Slider()->value());
        }
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override {
        return Shown() != nullptr ? QVariant(ShownNumber(Shown())) : QVariant(Slider()->value());
    }
    // A percentage runs from 0 to 100 whatever the slider's own steps; other units are the
    // slider's own.
    QVariant minimumValue() const override { return Percent() ? 0 : Slider()->minimum(); }
    QVariant maximumValue() const override { return Percent() ? 100 : Slider()->maximum(); }
    QVariant minimumStepSize() const override { return 1; }
    void setCurrentValue(const QVariant& value) override {
        QSlider* slider = Slider();
        if (!Percent()) {
            slider->setValue(value.toInt());
            return;
        }
        const double share = std::clamp(value.toDouble(), 0.0, 100.0) / 100.0;
        slider->setValue(slider->minimum() + static_cast<int>(std::lround(
                                                 share * (slider->maximum() - slider->minimum()))));
    }

  private:
    QSlider* Slider() const { return static_cast<QSlider*>(widget()); }
    QLabel* Shown() const {
        return qobject_cast<QLabel*>(widget()->property(kShownBy).value<QObject*>());
    }
    bool Percent() const {
        return Shown() != nullptr && Shown()->text().trimmed().endsWith(QLatin1Char('%'));
    }
};

}  // namespace

QSlider* MakeHeardSlider(QWidget* parent) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    HearAs(slider, [](QWidget* w) -> QAccessibleInterface* {
        return new ShownValueAccessible(static_cast<QSlider*>(w));
    });
    return slider;
}

void HearValueAsShown(QSlider* slider, QLabel* shown) {
    slider->setProperty(kShownBy, QVariant::fromValue<QObject*>(shown));
}

}  // namespace ostra::ui
