#include "ui/HeardAs.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace ostra::ui {

namespace {

const char* const kHeardAs = "ostraHeardAs";

QAccessibleInterface* MakeAccessible(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr) {
        return nullptr;
    }
    const QVariant maker = widget->property(kHeardAs);
    return maker.isValid() ? reinterpret_cast<AccessibleMaker>(maker.value<quintptr>())(widget)
                           : nullptr;
}

QAccessibleInterface* MakeGroup(QWidget* widget) {
    return new QAccessibleWidget(widget, QAccessible::Grouping);
}

}  // namespace

void HearAs(QWidget* widget, AccessibleMaker maker) {
    static const bool installed = [] {
        QAccessible::installFactory(MakeAccessible);
        return true;
    }();
    (void)installed;
    widget->setProperty(kHeardAs, QVariant::fromValue(reinterpret_cast<quintptr>(maker)));
}

void HearAsGroup(QWidget* widget) {
    HearAs(widget, MakeGroup);
}

}  // namespace ostra::ui
