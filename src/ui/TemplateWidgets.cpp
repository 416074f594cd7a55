#include "ui/TemplateWidgets.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QTimeEdit>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/DisplayText.h"
#include "ui/AppIcon.h"
#include "ui/ClockField.h"
#include "ui/DropDownList.h"
#include "ui/HeardAs.h"
#include "ui/HeardToggle.h"
#include "ui/ShownValueSlider.h"

namespace ostra::ui {

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetricsF metrics(font);
    baseX_ = metrics.horizontalAdvance(
                 QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
             52.0;
    baseY_ = static_cast<int>(std::ceil(metrics.height()));
}

int DialogUnits::X(int units) const {
    return static_cast<int>(std::lround(units * baseX_ / 4.0));
}
int DialogUnits::Y(int units) const {
    return static_cast<int>(std::lround(units * baseY_ / 8.0));
}

QRect DialogUnits::ToPixels(int x, int y, int width, int height) const {
    return QRect(X(x), Y(y), X(width), Y(height));
}

namespace {

Qt::Alignment AlignmentOf(unsigned style) {
    if ((style & kAlignCenter) != 0) {
        return Qt::AlignHCenter | Qt::AlignVCenter;
    }
    if ((style & kAlignRight) != 0) {
        return Qt::AlignRight | Qt::AlignVCenter;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// One small factory per kind of control.
QString TextOf(const ControlSpec& c) {
    return QString::fromUtf8(c.text);
}

QWidget* MakeStatic(const ControlSpec& c, QWidget* parent, const DialogUnits&) {
    auto* label = new QLabel(TextOf(c), parent);
    label->setTextFormat(Qt::PlainText);
    const bool wrap = (c.style & kWrap) != 0;
    label->setAlignment(wrap ? Qt::AlignLeft | Qt::AlignTop : AlignmentOf(c.style));
    label->setWordWrap(wrap);
    return label;
}

QWidget* MakeGroupBox(const ControlSpec& c, QWidget* parent, const DialogUnits&) {
    return new QGroupBox(TextOf(c), parent);
}

QWidget* MakePushButton(const ControlSpec& c, QWidget* parent, const DialogUnits&) {
    auto* button = new QPushButton(parent);
    // Before the first change that assistive tools are told of, which makes their object.
    if ((c.style & kToggle) != 0) {
        HearAsToggle(button);
    }
    button->setText(TextOf(c));
    button->setAutoDefault(false);
    button->setDefault(c.kind == ControlKind::DefaultPushButton);
    return button;
}

QWidget* MakeCheckBox(const ControlSpec& c, QWidget* parent, const DialogUnits&) {
    return new QCheckBox(TextOf(c), parent);
}

QWidget* MakeRadio(const ControlSpec& c, QWidget* parent, const DialogUnits&) {
    return new QRadioButton(TextOf(c), parent);
}

QWidget* MakeEdit(const ControlSpec& c, QWidget* parent, const DialogUnits&) {
    auto* edit = new QLineEdit(parent);
    edit->setAlignment(AlignmentOf(c.style));
    if ((c.style & kDigitsOnly) != 0) {
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    }
    return edit;
}

QWidget* MakeDropDown(const ControlSpec&, QWidget* parent, const DialogUnits&) {
    return new DropDownList(parent);
}

QWidget* MakeProgress(const ControlSpec&, QWidget* parent, const DialogUnits&) {
    return new QProgressBar(parent);
}

QWidget* MakeSlider(const ControlSpec&, QWidget* parent, const DialogUnits&) {
    return MakeHeardSlider(parent);
}

QWidget* MakeTimePicker(const ControlSpec& c, QWidget* parent, const DialogUnits&) {
    QTimeEdit* time = MakeClockTime(parent);
    time->setTime(QTime::currentTime());
    time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    time->setAlignment(AlignmentOf(c.style));
    return time;
}

QWidget* MakeDatePicker(const ControlSpec& c, QWidget* parent, const DialogUnits&) {
    QDateEdit* date = MakeClockDate(parent);
    // The recorder's clock keeps the year within its century; the calendar of the local time
    // covers 1970 to 3000.
    date->setDateRange(QDate(1970, 1, 1), QDate(3000, 12, 31));
    date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    date->setDate(QDate::currentDate());
    date->setAlignment(AlignmentOf(c.style));
    return date;
}

QWidget* MakeTabs(const ControlSpec&, QWidget* parent, const DialogUnits&) {
    auto* tabs = new QWidget(parent);
    HearAsGroup(tabs);
    return tabs;
}

QWidget* MakeIcon(const ControlSpec& c, QWidget* parent, const DialogUnits& units) {
    auto* icon = new QLabel(parent);
    icon->setPixmap(AppIcon().pixmap(units.X(c.width), units.X(c.width)));
    return icon;
}

// Where a control lies in root, whichever box inside root holds it.
QRect PlaceIn(const QWidget* root, const QWidget* w) {
    QRect place = w->geometry();
    for (const QWidget* p = w->parentWidget(); p != nullptr && p != root; p = p->parentWidget()) {
        place.translate(p->pos());
    }
    return place;
}

QWidget* MakeWidget(const ControlSpec& c, QWidget* parent, const DialogUnits& units) {
    using Factory = QWidget* (*)(const ControlSpec&, QWidget*, const DialogUnits&);
    Factory make = MakeTabs;
    switch (c.kind) {
        case ControlKind::Static:
            make = MakeStatic;
            break;
        case ControlKind::GroupBox:
            make = MakeGroupBox;
            break;
        case ControlKind::PushButton:
        case ControlKind::DefaultPushButton:
            make = MakePushButton;
            break;
        case ControlKind::CheckBox:
            make = MakeCheckBox;
            break;
        case ControlKind::Radio:
            make = MakeRadio;
            break;
        case ControlKind::Edit:
            make = MakeEdit;
            break;
        case ControlKind::DropDown:
            make = MakeDropDown;
            break;
        case ControlKind::Progress:
            make = MakeProgress;
            break;
        case ControlKind::Slider:
            make = MakeSlider;
            break;
        case ControlKind::TimePicker:
            make = MakeTimePicker;
            break;
        case ControlKind::DatePicker:
            make = MakeDatePicker;
            break;
        case ControlKind::Tabs:
            make = MakeTabs;
            break;
        case ControlKind::Icon:
            make = MakeIcon;
            break;
    }
    return make(c, parent, units);
}

}  // namespace

TemplateWidgets::TemplateWidgets(const DialogSpec& layout, QWidget* parent)
    : root_(parent), templateId_(layout.id) {
    const DialogUnits units(parent->font());
    std::vector<Placed> placed;
    size_ = QSize(units.X(layout.width), units.Y(layout.height));
    for (const ControlSpec& c : layout.controls) {
        QWidget* widget = MakeWidget(c, parent, units);
        QRect place = units.ToPixels(c.x, c.y, c.width, c.height);
        if (c.kind == ControlKind::DropDown) {
            // The template's height includes the opened list.
            place.setHeight(std::min(place.height(), units.Y(13)));
        }
        widget->setGeometry(place);
        widget->setEnabled((c.style & kDisabled) == 0);
        widget->setVisible((c.style & kHidden) == 0);
        if ((c.style & kTabStop) == 0 && c.kind != ControlKind::Radio) {
            widget->setFocusPolicy(Qt::NoFocus);
        }
        // Controls with a text of their own are named by it, also after config.ini replaced it.
        const QString heardName =
            c.accessibleName != nullptr
                ? QCoreApplication::translate(kHeardNameContext, c.accessibleName)
                : QString();
        if (c.accessibleName != nullptr) {
            widget->setAccessibleName(heardName);
            if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit()) {
                combo->lineEdit()->setAccessibleName(heardName);
                // On Linux a combo box is announced by its entry; what it is for reaches a
                // screen reader only from a label tied to it. The template shows none, so
                // this one is not shown.
                auto* caption = new QLabel(heardName, parent);
                caption->setBuddy(combo);
                caption->hide();
            }
        }
        if (c.id != kNoId) {
            widget->setObjectName(QStringLiteral("control%1").arg(c.id));
            controls_.insert(c.id, widget);
            if ((c.style & kValue) != 0 && c.accessibleName != nullptr) {
                valueNames_.insert(c.id, heardName);
                SetText(c.id, TextOf(c));
            }
        }
        if (c.kind == ControlKind::Radio) {
            QButtonGroup*& group = groups_[c.group];
            if (group == nullptr) {
                group = new QButtonGroup(parent);
            }
            group->addButton(static_cast<QAbstractButton*>(widget), group->buttons().size());
        }
        placed.push_back({&c, widget});
    }
    PlaceInGroupBoxes(placed);
    TieLabels(placed);
    KeepTemplateTabOrder(placed);
    for (QButtonGroup* group : std::as_const(groups_)) {
        OneTabStop(group);
        QObject::connect(group, &QButtonGroup::buttonToggled, group,
                         [group] { OneTabStop(group); });
    }
}

// A screen reader names a group of buttons by the box around them only when the buttons are
// the box's children; the template places them as siblings. Buttons inside a box move into it,
// at the same place on the screen (labels stay: a screen reader would count them among the
// buttons). A disabled box keeps none: its children would all be disabled with it.
void TemplateWidgets::PlaceInGroupBoxes(const std::vector<Placed>& placed) {
    for (const Placed& p : placed) {
        const ControlKind kind = p.control->kind;
        if (kind != ControlKind::Radio && kind != ControlKind::CheckBox) {
            continue;
        }
        QWidget* box = BoxOf(placed, p.widget);
        if (box == nullptr || !box->isEnabled()) {
            continue;
        }
        const QRect place = p.widget->geometry().translated(-box->pos());
        const bool visible = !p.widget->isHidden();
        p.widget->setParent(box);
        p.widget->setGeometry(place);
        p.widget->setVisible(visible);
    }
}

// A caption ties itself to the control it names, as a label does for its buddy: the control
// in the same row to its right. A value shown beside a control ties itself to the control to
// its left. A screen reader then reads each with its control, not as loose text, and names
// the control by what the screen shows.
void TemplateWidgets::TieLabels(const std::vector<Placed>& placed) {
    for (const Placed& p : placed) {
        auto* label = qobject_cast<QLabel*>(p.widget);
        if (label == nullptr || p.control->kind != ControlKind::Static) {
            continue;
        }
        const bool value = (p.control->style & kValue) != 0;
        const QRect at = PlaceIn(root_, label);
        QWidget* nearest = nullptr;
        int distance = 0;
        for (const Placed& other : placed) {
            QWidget* w = other.widget;
            // Only within one box: a caption never names a control of the box beside.
            if (w == label || (w->focusPolicy() & Qt::TabFocus) == 0 ||
                BoxOf(placed, label) != BoxOf(placed, w)) {
                continue;
            }
            const QRect there = PlaceIn(root_, w);
            const bool sameRow =
                there.top() <= at.center().y() && at.center().y() <= there.bottom();
            const int gap = value ? at.left() - there.right() : there.left() - at.right();
            if (!sameRow || gap < -2 || (nearest != nullptr && gap >= distance)) {
                continue;
            }
            nearest = w;
            distance = gap;
        }
        if (nearest == nullptr) {
            if (!value) {
                HeadColumn(placed, label);
            }
            continue;
        }
        label->setBuddy(nearest);
        if (value) {
            if (auto* slider = qobject_cast<QSlider*>(nearest)) {
                HearValueAsShown(slider, label);
            }
            valueFor_.insert(p.control->id, nearest);
            SetText(p.control->id, label->text());
        } else {
            captionOf_.insert(nearest, label);
            NameByCaption(nearest);
        }
    }
}

// A caption above a column of buttons in its box (PAL, NTSC) is part of their names: the
// screen shows "704x288" under "PAL".
void TemplateWidgets::HeadColumn(const std::vector<Placed>& placed, QLabel* label) {
    const QRect at = PlaceIn(root_, label);
    for (const Placed& p : placed) {
        auto* button = qobject_cast<QAbstractButton*>(p.widget);
        const QRect there = button != nullptr ? PlaceIn(root_, button) : QRect();
        if (button == nullptr || there.top() < at.bottom() || there.center().x() < at.left() ||
            there.center().x() > at.right() || BoxOf(placed, button) != BoxOf(placed, label)) {
            continue;
        }
        headerOf_.insert(button, label);
        NameUnderHeader(button);
    }
}

void TemplateWidgets::NameUnderHeader(QAbstractButton* button) {
    if (QLabel* header = headerOf_.value(button, nullptr)) {
        button->setAccessibleName(header->text() + QLatin1Char(' ') + button->text());
    }
}

// The innermost group box that holds a control on the screen, or nullptr.
QWidget* TemplateWidgets::BoxOf(const std::vector<Placed>& placed, const QWidget* w) const {
    const QRect at = PlaceIn(root_, w);
    QWidget* box = nullptr;
    for (const Placed& p : placed) {
        if (p.control->kind != ControlKind::GroupBox || p.widget == w) {
            continue;
        }
        const QRect there = PlaceIn(root_, p.widget);
        if (there.contains(at) && (box == nullptr || PlaceIn(root_, box).contains(there))) {
            box = p.widget;
        }
    }
    return box;
}

// The template's order is the order of Tab, however the controls were parented.
void TemplateWidgets::KeepTemplateTabOrder(const std::vector<Placed>& placed) {
    QWidget* previous = nullptr;
    for (const Placed& p : placed) {
        if ((p.widget->focusPolicy() & Qt::TabFocus) == 0) {
            continue;
        }
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, p.widget);
        }
        previous = p.widget;
    }
}

// A radio group is one Tab stop, at its checked button (the first when none is), as in the
// dialogs of Windows: Tab enters the group at the choice made, the arrows change it.
void TemplateWidgets::OneTabStop(QButtonGroup* group) {
    const QList<QAbstractButton*> buttons = group->buttons();
    QAbstractButton* stop = group->checkedButton();
    if (stop == nullptr && !buttons.isEmpty()) {
        stop = buttons.front();
    }
    for (QAbstractButton* b : buttons) {
        b->setFocusPolicy(b == stop ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

// A control named by its caption is named by the caption's text of the moment (config.ini may
// replace it), without the colon that ends it on the screen.
void TemplateWidgets::NameByCaption(QWidget* control) {
    QLabel* caption = captionOf_.value(control, nullptr);
    if (caption == nullptr) {
        return;
    }
    QString name = caption->text().trimmed();
    while (name.endsWith(QLatin1Char(':'))) {
        name.chop(1);
    }
    control->setAccessibleName(name);
}

QWidget* TemplateWidgets::Control(int id) const {
    QWidget* control = controls_.value(id, nullptr);
    if (control == nullptr) {
        MissingControl(id, "control");
    }
    return control;
}

void TemplateWidgets::MissingControl(int id, const char* kind) const {
    throw std::logic_error("template " + std::to_string(templateId_) + " has no " + kind +
                           " with id " + std::to_string(id));
}

void TemplateWidgets::SetText(int id, const std::string& bytes) {
    SetText(id, ToDisplay(bytes));
}

void TemplateWidgets::SetText(int id, const QString& text) {
    QWidget* w = Control(id);
    if (const auto name = valueNames_.constFind(id); name != valueNames_.constEnd()) {
        // Named as the control it belongs to is named, followed by the value.
        QWidget* control = valueFor_.value(id, nullptr);
        const QString named =
            control != nullptr && captionOf_.contains(control) ? control->accessibleName() : *name;
        w->setAccessibleName(named + QStringLiteral(": ") + text);
    }
    if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(text);
        for (auto headed = headerOf_.cbegin(); headed != headerOf_.cend(); ++headed) {
            if (headed.value() == label) {
                NameUnderHeader(headed.key());
            }
        }
        if (label->buddy() != nullptr && captionOf_.value(label->buddy(), nullptr) == label) {
            NameByCaption(label->buddy());
            // The values shown beside it are named anew.
            for (auto value = valueFor_.cbegin(); value != valueFor_.cend(); ++value) {
                if (value.value() == label->buddy()) {
                    SetText(value.key(), Text(value.key()));
                }
            }
        }
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(text);
        NameUnderHeader(button);
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        group->setTitle(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(text);
    }
}

QString TemplateWidgets::Text(int id) const {
    QWidget* w = Control(id);
    if (auto* label = qobject_cast<QLabel*>(w)) {
        return label->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        return button->text();
    }
    if (auto* group = qobject_cast<QGroupBox*>(w)) {
        return group->title();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        return edit->text();
    }
    return {};
}

int TemplateWidgets::Choice(int groupId) const {
    QButtonGroup* group = groups_.value(groupId, nullptr);
    return group != nullptr ? group->checkedId() : -1;
}

void TemplateWidgets::SetChoice(int groupId, int choice) {
    QButtonGroup* group = groups_.value(groupId, nullptr);
    if (group == nullptr) {
        return;
    }
    QAbstractButton* button = group->button(choice);
    if (button != nullptr) {
        button->setChecked(true);
        return;
    }
    // A value outside the group leaves every button unchecked.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons()) {
        b->setChecked(false);
    }
    group->setExclusive(true);
}

bool TemplateWidgets::Checked(int id) const {
    auto* button = qobject_cast<QAbstractButton*>(Control(id));
    return button != nullptr && button->isChecked();
}

void TemplateWidgets::SetChecked(int id, bool checked) {
    if (auto* button = qobject_cast<QAbstractButton*>(Control(id))) {
        button->setChecked(checked);
    }
}

}  // namespace ostra::ui
