#pragma once

#include <string>
#include <vector>

#include "common/Notifier.h"

namespace ostra {

// One message for the user: text, followed directly by path when the message names a file,
// and by the reason, when there is one, on a line of its own.
struct UserMessage {
    std::string text;
    std::string path;
    bool namesFile = false;
    Phrase reason{};
    friend bool operator==(const UserMessage&, const UserMessage&) = default;
};

// Keeps what an operation has to tell the user, in order, for its caller to show once the
// operation has ended. An operation that keeps a log asks no questions.
class MessageLog : public Notifier {
  public:
    void Show(const std::string& text) override { messages_.push_back({text, {}, false}); }
    void ShowWithPath(const std::string& text, const std::string& path) override {
        messages_.push_back({text, path, true});
    }
    void ShowWithPathAndReason(const std::string& text, const std::string& path,
                               const Phrase& reason) override {
        messages_.push_back({text, path, true, reason});
    }
    bool AskYesNo(const std::string&) override { return false; }
    std::vector<UserMessage> Take() { return std::move(messages_); }

  private:
    std::vector<UserMessage> messages_;
};

// Shows messages through notifier, in their order.
inline void ShowMessages(const std::vector<UserMessage>& messages, Notifier& notifier) {
    for (const UserMessage& m : messages) {
        if (!m.reason.Empty()) {
            notifier.ShowWithPathAndReason(m.text, m.path, m.reason);
        } else if (m.namesFile) {
            notifier.ShowWithPath(m.text, m.path);
        } else {
            notifier.Show(m.text);
        }
    }
}

}  // namespace ostra
