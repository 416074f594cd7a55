#pragma once

#include <string>
#include <vector>

#include "config/TextTarget.h"

namespace ostra::test {

// Records every text set, in order: "caption=..", "main 1027=..", "page 1002=..", "tab 0=..",
// "name 0=..".
class RecordingTextTarget : public TextTarget {
  public:
    void SetCaption(const std::string& text) override { set.push_back("caption=" + text); }
    void SetControlText(Dialog dialog, int id, const std::string& text) override {
        set.push_back((dialog == Dialog::Main ? "main " : "page ") + std::to_string(id) + "=" +
                      text);
    }
    void SetTabText(int index, const std::string& text) override {
        set.push_back("tab " + std::to_string(index) + "=" + text);
    }
    void SetProfileName(int index, const std::string& text) override {
        set.push_back("name " + std::to_string(index) + "=" + text);
    }
    std::vector<std::string> set;
};

}  // namespace ostra::test
