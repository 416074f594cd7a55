#pragma once

#include <QWidget>
#include <array>
#include <memory>
#include <string>

#include "profile/ProfileRecord.h"
#include "ui/TemplateWidgets.h"

namespace ostra::ui {

// The one page that shows and edits a profile (template 129). It holds no profile itself:
// between RecordToPage and PageToRecord the profile lives in its controls.
class ProfilePage : public QWidget {
    Q_OBJECT

  public:
    explicit ProfilePage(QWidget* parent);

    // Sets ProfileNames to Profile0 .. Profile7.
    bool OnInitDialog();
    void RecordToPage(const ProfileRecord& record);
    void PageToRecord(ProfileRecord& record);

    void OnVasClicked();
    void OnMotionClicked();
    // A slider moved: the label beside it shows the new value.
    void OnHScroll(int sliderId);

    std::array<std::string, kProfileCount> ProfileNames;
    TemplateWidgets& Controls() { return *controls_; }

  private:
    void EnableVasSliders(bool enabled);
    void EnableMotionControls(bool enabled, bool includingEdit);
    void SetSlider(int id, std::int32_t position);
    int SliderPosition(int id) const;
    void SetLabel(int id, long long value, bool percent = false);

    std::unique_ptr<TemplateWidgets> controls_;
    // The click handlers toggle these rather than read the boxes; both flip on a click, so
    // flag and box stay equal.
    int vasFlag_ = 0;
    int motionFlag_ = 0;
};

}  // namespace ostra::ui
