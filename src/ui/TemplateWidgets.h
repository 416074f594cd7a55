#pragma once

#include <QFont>
#include <QHash>
#include <QRect>
#include <QString>
#include <string>
#include <vector>

#include "ui/DialogTemplate.h"

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QWidget;

namespace ostra::ui {

// Dialog units to pixels from a font's own metrics, as the Windows dialog manager does it:
// horizontal unit = average character width / 4, vertical unit = character height / 8.
class DialogUnits {
  public:
    explicit DialogUnits(const QFont& font);
    QRect ToPixels(int x, int y, int width, int height) const;
    int X(int units) const;
    int Y(int units) const;

  private:
    double baseX_;
    int baseY_;
};

// Turns a template into widgets on a parent, at the template's places, in template (tab)
// order, each reachable by its control id. Radio groups become exclusive button groups.
class TemplateWidgets {
  public:
    TemplateWidgets(const DialogSpec& layout, QWidget* parent);

    // The control with id; a control the template does not have, or not of kind T, is a
    // mistake in the program: std::logic_error names it where it is asked for.
    QWidget* Control(int id) const;
    template <class T>
    T* Get(int id) const {
        T* control = qobject_cast<T*>(Control(id));
        if (control == nullptr) {
            MissingControl(id, T::staticMetaObject.className());
        }
        return control;
    }
    // The size of the whole dialog in pixels.
    QSize DialogSize() const { return size_; }

    // The text of a control, from or as bytes (shown through the display conversion).
    void SetText(int id, const std::string& bytes);
    void SetText(int id, const QString& text);
    QString Text(int id) const;

    // A radio group's choice: the position of the checked button, or -1 when none is.
    int Choice(int groupId) const;
    void SetChoice(int groupId, int choice);
    bool Checked(int id) const;
    void SetChecked(int id, bool checked);

  private:
    [[noreturn]] void MissingControl(int id, const char* kind) const;
    struct Placed {
        const ControlSpec* control;  // the template's row
        QWidget* widget;
    };
    void PlaceInGroupBoxes(const std::vector<Placed>& placed);
    void TieLabels(const std::vector<Placed>& placed);
    QWidget* BoxOf(const std::vector<Placed>& placed, const QWidget* w) const;
    void HeadColumn(const std::vector<Placed>& placed, QLabel* label);
    void NameUnderHeader(QAbstractButton* button);
    static void KeepTemplateTabOrder(const std::vector<Placed>& placed);
    static void OneTabStop(QButtonGroup* group);
    void NameByCaption(QWidget* control);

    QHash<int, QWidget*> controls_;
    QHash<QWidget*, QLabel*> captionOf_;         // the caption that names a control
    QHash<QAbstractButton*, QLabel*> headerOf_;  // the caption above a button's column
    QHash<int, QWidget*> valueFor_;              // by the id of a shown value: the control it is of
    QWidget* root_;
    int templateId_;
    QHash<int, QButtonGroup*> groups_;
    QHash<int, QString> valueNames_;  // the names of kValue controls, without their value
    QSize size_;
};

}  // namespace ostra::ui
