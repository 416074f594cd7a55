#pragma once

#include <string>
#include <vector>

#include "config/TextTarget.h"

namespace ostra::test {

// Records every text set, in order: "caption=..", "main <id>=..", "page <id>=..", "tab 0=..",
// "name 0=..".
inline std::string SetMain(int id, const std::string& text) {
    return "main " + std::to_string(id) + "=" + text;
}
inline std::string SetPage(int id, const std::string& text) {
    return "page " + std::to_string(id) + "=" + text;
}

class RecordingTextTarget : public TextTarget {
  public:
    void SetCaption(const std::string& text) override { set.push_back("caption=" + text); }
    void SetControlText(Dialog dialog, int id, const std::string& text) override {
        set.push_back(dialog == Dialog::Main ? SetMain(id, text) : SetPage(id, text));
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
