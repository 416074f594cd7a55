#pragma once

#include <string>

namespace ostra {

// The windows whose texts config.ini replaces, addressed by dialog and control id. The GUI
// plugs its widgets in; tests record what was set, in order.
enum class Dialog { Main, ProfilePage };

class TextTarget {
  public:
    virtual ~TextTarget() = default;
    virtual void SetCaption(const std::string& text) = 0;
    virtual void SetControlText(Dialog dialog, int id, const std::string& text) = 0;
    // Tab index 0 to 7; only the text of the tab changes.
    virtual void SetTabText(int index, const std::string& text) = 0;
    // The name the profile page shows for ProfileNumber index.
    virtual void SetProfileName(int index, const std::string& text) = 0;
};

// No window: the texts config.ini would put on controls have nowhere to go (ostra-card).
class NoTextTarget : public TextTarget {
  public:
    void SetCaption(const std::string&) override {}
    void SetControlText(Dialog, int, const std::string&) override {}
    void SetTabText(int, const std::string&) override {}
    void SetProfileName(int, const std::string&) override {}
};

}  // namespace ostra
