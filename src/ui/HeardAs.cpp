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

// The widget whose caret moves are not told while it changes.
QWidget* quiet = nullptr;
QAccessible::UpdateHandler others = nullptr;

void PassOn(QAccessibleEvent* event);

void LeaveOutCaret(QAccessibleEvent* event) {
    const bool caret = event->type() == QAccessible::TextCaretMoved ||
                       event->type() == QAccessible::TextSelectionChanged;
    QObject* from = event->object();
    if (caret && quiet != nullptr && from != nullptr &&
        (from == quiet || quiet->isAncestorOf(qobject_cast<QWidget*>(from)))) {
        return;
    }
    PassOn(event);
}

// Every other event goes where it would have gone without this handler.
void PassOn(QAccessibleEvent* event) {
    if (others != nullptr) {
        others(event);
        return;
    }
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&LeaveOutCaret);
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

void MoveCaretQuietly(QWidget* widget, const std::function<void()>& change) {
    quiet = widget;
    others = QAccessible::installUpdateHandler(&LeaveOutCaret);
    change();
    QAccessible::installUpdateHandler(others);
    others = nullptr;
    quiet = nullptr;
}

}  // namespace ostra::ui
