#include "ui/HeardAs.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <vector>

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

// The widgets whose caret moves are not told while they change: one quiet change may run inside
// another (a list filled anew puts its field's caret back).
std::vector<QWidget*> quiet;
QAccessible::UpdateHandler others = nullptr;

void PassOn(QAccessibleEvent* event);

void LeaveOutCaret(QAccessibleEvent* event) {
    const bool caret = event->type() == QAccessible::TextCaretMoved ||
                       event->type() == QAccessible::TextSelectionChanged;
    QObject* from = event->object();
    const auto within = [from](const QWidget* widget) {
        return from == widget || widget->isAncestorOf(qobject_cast<QWidget*>(from));
    };
    if (caret && from != nullptr && std::any_of(quiet.begin(), quiet.end(), within)) {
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
    if (quiet.empty()) {
        others = QAccessible::installUpdateHandler(&LeaveOutCaret);
    }
    quiet.push_back(widget);
    change();
    quiet.pop_back();
    if (quiet.empty()) {
        QAccessible::installUpdateHandler(others);
        others = nullptr;
    }
}

}  // namespace ostra::ui
