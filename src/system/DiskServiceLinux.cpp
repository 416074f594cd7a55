// Design notes:
// - sd-bus reaches the disk service without Qt, so the window and ostra-card share this code.
// - Requests allow interactive authorization, so that a desktop's polkit agent can ask the user
//   for a password; such a call then waits as long as a person may take to answer.
// - A build without libsystemd keeps the same face and answers that it cannot reach the service.
#include "system/DiskServiceLinux.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(OSTRA_HAVE_SDBUS)
#include <systemd/sd-bus.h>
#endif

namespace ostra::udisks {

std::string BlockObject(const std::string& name) {
    std::string path = "/org/freedesktop/UDisks2/block_devices/";
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || c == '_') {
            path += c;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "_%02x", byte);
            path += escaped;
        }
    }
    return path;
}

#if defined(OSTRA_HAVE_SDBUS)

namespace {

constexpr const char* kService = "org.freedesktop.UDisks2";
// Long enough for a person to type a password into the desktop's authentication agent.
constexpr std::uint64_t kInteractiveTimeoutUsec = 120'000'000;

}  // namespace

struct Bus::State {
    sd_bus* bus = nullptr;
    sd_bus_error error{};
    sd_bus_message* reply = nullptr;
    int opened = 0;
    Failure failure;

    void Reset() {
        sd_bus_error_free(&error);
        error = sd_bus_error{};
        reply = sd_bus_message_unref(reply);
    }

    bool Check(int result) {
        if (result >= 0) {
            return true;
        }
        failure.reason = error.message != nullptr ? error.message : std::strerror(-result);
        failure.cause = EjectFailure::Other;
        const std::string name = error.name != nullptr ? error.name : "";
        const std::string udisks = "org.freedesktop.UDisks2.Error.";
        if (sd_bus_error_has_name(&error, SD_BUS_ERROR_SERVICE_UNKNOWN) != 0 ||
            sd_bus_error_has_name(&error, SD_BUS_ERROR_NAME_HAS_NO_OWNER) != 0) {
            failure.reason = "no disk service (UDisks2) is running";
            failure.cause = EjectFailure::NoDiskService;
        } else if (name.rfind(udisks + "NotAuthorized", 0) == 0 ||
                   sd_bus_error_has_name(&error, SD_BUS_ERROR_ACCESS_DENIED) != 0) {
            // NotAuthorized, NotAuthorizedCanObtain and NotAuthorizedDismissed alike.
            failure.cause = EjectFailure::NotAllowed;
        } else if (name == udisks + "DeviceBusy") {
            failure.cause = EjectFailure::Busy;
        }
        return false;
    }

    // A call of method on path; append adds its arguments. The reply stays in reply.
    template <typename Append>
    bool Call(const std::string& path, const char* interface, const char* method, Append append) {
        Reset();
        sd_bus_message* call = nullptr;
        int result =
            sd_bus_message_new_method_call(bus, &call, kService, path.c_str(), interface, method);
        if (result >= 0) {
            result = append(call);
        }
        if (result >= 0) {
            result = sd_bus_message_set_allow_interactive_authorization(call, 1);
        }
        if (result >= 0) {
            result = sd_bus_call(bus, call, kInteractiveTimeoutUsec, &error, &reply);
        }
        sd_bus_message_unref(call);
        return Check(result);
    }
};

Bus::Bus() : state_(std::make_unique<State>()) {
    state_->opened = sd_bus_open_system(&state_->bus);
}

Bus::~Bus() {
    state_->Reset();
    sd_bus_flush_close_unref(state_->bus);
}

bool Bus::Open() const {
    return state_->opened >= 0;
}

Failure Bus::OpenFailure() const {
    return {"there is no system bus to reach the disk service (" +
                std::string(std::strerror(-state_->opened)) + ")",
            EjectFailure::NoSystemBus};
}

bool Bus::Call(const std::string& path, const char* interface, const char* method) {
    return state_->Call(path, interface, method,
                        [](sd_bus_message* m) { return sd_bus_message_append(m, "a{sv}", 0); });
}

bool Bus::CallForText(const std::string& path, const char* interface, const char* method,
                      std::string& text) {
    const char* answer = nullptr;
    if (!Call(path, interface, method) ||
        !state_->Check(sd_bus_message_read(state_->reply, "s", &answer))) {
        return false;
    }
    text = answer;
    return true;
}

bool Bus::OpenDevice(const std::string& path, const char* mode, int flags, int& fd) {
    const bool called = state_->Call(path, kBlock, "OpenDevice", [&](sd_bus_message* m) {
        return sd_bus_message_append(m, "sa{sv}", mode, 1, "flags", "i", flags);
    });
    int received = -1;
    if (!called || !state_->Check(sd_bus_message_read(state_->reply, "h", &received))) {
        return false;
    }
    // The reply owns the descriptor it carries and closes it with the reply.
    fd = ::fcntl(received, F_DUPFD_CLOEXEC, 3);
    return state_->Check(fd >= 0 ? 0 : -errno);
}

bool Bus::BoolProperty(const std::string& path, const char* interface, const char* name,
                       bool& value) {
    state_->Reset();
    int flag = 0;
    if (!state_->Check(sd_bus_get_property_trivial(state_->bus, kService, path.c_str(), interface,
                                                   name, &state_->error, 'b', &flag))) {
        return false;
    }
    value = flag != 0;
    return true;
}

bool Bus::TextProperty(const std::string& path, const char* interface, const char* name,
                       std::string& value) {
    state_->Reset();
    char* text = nullptr;
    if (!state_->Check(sd_bus_get_property_string(state_->bus, kService, path.c_str(), interface,
                                                  name, &state_->error, &text))) {
        return false;
    }
    value = text;
    std::free(text);
    return true;
}

bool Bus::ObjectProperty(const std::string& path, const char* interface, const char* name,
                         std::string& value) {
    state_->Reset();
    const char* text = nullptr;
    if (!state_->Check(sd_bus_get_property(state_->bus, kService, path.c_str(), interface, name,
                                           &state_->error, &state_->reply, "o")) ||
        !state_->Check(sd_bus_message_read(state_->reply, "o", &text))) {
        return false;
    }
    value = text;
    return true;
}

bool Bus::NumberProperty(const std::string& path, const char* interface, const char* name,
                         unsigned long long& value) {
    state_->Reset();
    std::uint64_t number = 0;
    if (!state_->Check(sd_bus_get_property_trivial(state_->bus, kService, path.c_str(), interface,
                                                   name, &state_->error, 't', &number))) {
        return false;
    }
    value = number;
    return true;
}

bool Bus::FailedWith(const char* name) const {
    return sd_bus_error_has_name(&state_->error, name) != 0;
}

Failure Bus::LastFailure() const {
    return state_->failure;
}

#else

struct Bus::State {};

Bus::Bus() = default;
Bus::~Bus() = default;

bool Bus::Open() const {
    return false;
}

Failure Bus::OpenFailure() const {
    return {"this build has no way to reach the disk service", EjectFailure::NoDiskService};
}

bool Bus::Call(const std::string&, const char*, const char*) {
    return false;
}
bool Bus::CallForText(const std::string&, const char*, const char*, std::string&) {
    return false;
}
bool Bus::OpenDevice(const std::string&, const char*, int, int&) {
    return false;
}
bool Bus::BoolProperty(const std::string&, const char*, const char*, bool&) {
    return false;
}
bool Bus::TextProperty(const std::string&, const char*, const char*, std::string&) {
    return false;
}
bool Bus::ObjectProperty(const std::string&, const char*, const char*, std::string&) {
    return false;
}
bool Bus::NumberProperty(const std::string&, const char*, const char*, unsigned long long&) {
    return false;
}
bool Bus::FailedWith(const char*) const {
    return false;
}
Failure Bus::LastFailure() const {
    return OpenFailure();
}

#endif

}  // namespace ostra::udisks
